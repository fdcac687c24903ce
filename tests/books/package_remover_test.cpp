// Unpacked packages deleted in the background: once the remover has ended,
// every package it was given is gone and nothing else is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PackageRemover.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

TEST(PackageRemover, EveryPackageGivenIsGoneWhenItEndsAndNothingElse) {
  testsupport::TempFolder folder("vq 包 ");
  std::vector<std::string> names;
  for (int k = 1; k <= 12; ++k) {
    std::string name = "by" + std::to_string(k) + ".7z";
    std::ofstream(folder.posix() + "/" + name) << std::string(k * 4096, 'x');
    names.push_back(name);
  }
  std::ofstream(folder.posix() + "/by13.7z") << "kept";
  {
    PackageRemover remover;
    // The removals that have ended are joined as new ones start.
    for (const std::string& name : names)
      remover.Remove(folder.windows(std::u16string(name.begin(), name.end())));
    // A package already gone is no error.
    remover.Remove(folder.windows(u"gone.7z"));
  }
  for (const std::string& name : names) EXPECT_FALSE(fs::exists(folder.posix() + "/" + name)) << name;
  EXPECT_TRUE(fs::exists(folder.posix() + "/by13.7z"));
}

// A machine out of threads: the package goes at once, on the caller's
// thread, as no later run would delete the package of an unpacked book.
TEST(PackageRemover, WithoutAThreadThePackageIsDeletedAtOnce) {
  testsupport::TempFolder folder("vq 包 ");
  std::ofstream(folder.posix() + "/by1.7z") << "package";
  std::ofstream(folder.posix() + "/by2.7z") << "kept";
  PackageRemover remover([](LPTHREAD_START_ROUTINE, LPVOID) -> HANDLE { return nullptr; });
  remover.Remove(folder.windows(u"by1.7z"));
  EXPECT_FALSE(fs::exists(folder.posix() + "/by1.7z"));
  EXPECT_TRUE(fs::exists(folder.posix() + "/by2.7z"));
}
