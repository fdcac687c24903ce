/*
 * Checks the file helpers that turn user text and engine paths into Windows paths, and that
 * inspect the file system and the desktop. Each check that touches disk works in a TempFolder. The
 * browser tests build a fake desktop in that temporary home and register a browser only when a
 * test asks for one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <windows.h>

#include "DownloadedPackage.h"
#include "FakeDesktop.h"
#include "FileHelpers.h"
#include "TempFolder.h"

using testsupport::TempFolder;

namespace {

TEST(UserFileName, ReplacesWhatAFileNameCannotHold) {
  // Separators, reserved characters and control characters each become one underscore. A name made
  // only of dots becomes a single underscore, so it cannot name the current or parent folder.
  struct Case {
    std::u16string name, expected;
  } cases[] = {
      {u"王老师", u"王老师"},
      {u"teacher.one", u"teacher.one"},
      {u"..\\..\\evil", u".._.._evil"},
      {u"a/b", u"a_b"},
      {u"a:b*c?d\"e<f>g|h", u"a_b_c_d_e_f_g_h"},
      {u"tab\there\x01", u"tab_here_"},
      {u"..", u"_"},
      {u".", u"_"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(UserFileName(c.name), c.expected) << winapi::ToUtf8(c.name);
}

// The engine's path of a download names the package by its file name, read
// in the code page (936 here); a name that could lead out of the download
// folder names none.
TEST(DownloadedPackagePath, TheFileNameInTheDownloadFolderOrNone) {
  // Only a bare file name is kept. Any backslash, drive colon or dot-only name gives an empty
  // path; otherwise the name goes under the download folder of the root given.
  struct Case {
    std::string enginePath;
    std::u16string expected;
  } cases[] = {
      {"/opt/vq/KJ_DowndLoads/by12.7z", u"Z:\\vq\\KJ_DowndLoads\\by12.7z"},
      {"by12.7z", u"Z:\\vq\\KJ_DowndLoads\\by12.7z"},
      {"/x/\xbf\xce \xbc\xfe.7z", u"Z:\\vq\\KJ_DowndLoads\\课 件.7z"},
      {"/x/..\\..\\by12.7z", u""},
      {"/x/sub\\by12.7z", u""},
      {"/x/Z:by12.7z", u""},
      {"/x/..", u""},
      {"/x/", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadedPackagePath(u"Z:\\vq\\", c.enginePath), c.expected) << c.enginePath;
  }
  EXPECT_EQ(DownloadFolder(u"Z:\\vq\\"), u"Z:\\vq\\KJ_DowndLoads");
}

TEST(GetExeDir, ProgramFolderWithAndWithoutBackslash) {
  // /proc/self/exe names the running test binary, and its folder in Windows form is what GetExeDir
  // should report.
  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  std::u16string folder = winapi::WindowsPath(std::filesystem::path(program).parent_path().string());
  // An argument of 0 expects a trailing backslash; any other value, 1 or 7 here, expects none.
  EXPECT_EQ(GetExeDir(0), folder + u"\\");
  EXPECT_EQ(GetExeDir(1), folder);
  EXPECT_EQ(GetExeDir(7), folder);
}

TEST(FileExists, OnlyFilesCount) {
  TempFolder temp;
  std::ofstream(temp.posix() + "/file.txt") << "x";
  EXPECT_TRUE(FileExists(temp.windows(u"file.txt")));
  // The folder exists but is not a file, so it must count as missing.
  EXPECT_FALSE(FileExists(temp.windows()));
  EXPECT_FALSE(FileExists(temp.windows(u"missing.txt")));
}

// A desktop in a temporary home, with or without a default browser.
class DefaultBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    UseFakeDesktop(env_, temp_.posix());
  }

  // Builds what a lookup needs: an executable script, a desktop entry whose Exec names that
  // script, and a mimeapps list naming the entry as the http handler.
  void InstallDefaultBrowser() {
    std::string bin = temp_.posix() + "/bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/fakebrowser") << "#!/bin/sh\n";
    chmod((bin + "/fakebrowser").c_str(), 0755);
    std::filesystem::create_directories(temp_.posix() + "/data/applications");
    std::ofstream(temp_.posix() + "/data/applications/fake.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake\nExec=" << bin << "/fakebrowser %u\n";
    std::filesystem::create_directories(temp_.posix() + "/config");
    std::ofstream(temp_.posix() + "/config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=fake.desktop\n";
  }

  TempFolder temp_;
  ScopedEnv env_;
};

TEST_F(DefaultBrowser, NoneRegisteredGivesInternetExplorer) {
  EXPECT_EQ(GetDefaultBrowserPath(), u"iexplore.exe");
}

TEST_F(DefaultBrowser, TheQuotedProgramOfTheOpenCommand) {
  InstallDefaultBrowser();
  // The %u argument of the Exec line is dropped; only the program path, in Windows form, is
  // expected.
  EXPECT_EQ(GetDefaultBrowserPath(), temp_.windows(u"bin\\fakebrowser"));
}

}  // namespace
