/*
 * End-to-end tests of Un7z over archives packed by the real 7z. They cover a book unpacked into a
 * missing folder whose path holds Chinese and blanks, replacement of files that are already there,
 * removal of temporaries left by interrupted unpacks, refusal of entries that would land outside,
 * damaged and unusable archives, the result codes, both shipped libraries, and a library without
 * its archive module. Each test packs files from staging, unpacks through Unpack or Un7z, then
 * compares trees, file contents and what lies outside the destination.
 */
#include "unzorb/Un7z.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "SevenZipFixture.h"
#include "winapi/paths.h"

namespace fs = std::filesystem;

namespace {

bool IsUnder(const fs::path& path, const fs::path& folder) {
  std::string p = path.string(), f = folder.string() + "/";
  // The trailing slash keeps "/x/book2" from counting as under "/x/book". The folder itself is not
  // under itself, so callers test for equality separately.
  return p.compare(0, f.size(), f) == 0;
}

}  // namespace

class Un7zTest : public SevenZipFixture {
 protected:
  // Everything below root that lies outside the destination.
  std::vector<std::string> OutsideDestination() {
    std::vector<std::string> outside;
    for (const std::string& path : ListTree(root)) {
      // The destination and everything below it are skipped; its parent "书 目" and the archives in
      // root are kept.
      if (root / path != destination && !IsUnder(root / path, destination)) outside.push_back(path);
    }
    return outside;
  }
  std::vector<std::string> TemporaryLeftovers() {
    std::vector<std::string> leftovers;
    for (const std::string& path : ListTree(destination)) {
      // Temporaries are recognised by the ".un7z-" part of their name.
      if (path.find(".un7z-") != std::string::npos) leftovers.push_back(path);
    }
    return leftovers;
  }
};

TEST_F(Un7zTest, UnpacksABookIntoAMissingFolderWithChineseAndBlanks) {
  WriteFile(staging / "index.html", "<html>第一页</html>");
  WriteFile(staging / "图片" / "封 面.png", RandomBytes(300000));
  WriteFile(staging / "Default" / "Service Worker" / "CacheStorage" / "data", RandomBytes(5000));
  WriteFile(staging / "run.sh", "#!/bin/sh\n");
  // Permissions 0740: the check below requires the owner's execute bit to survive the unpack.
  fs::permissions(staging / "run.sh", fs::perms::owner_all | fs::perms::group_read);
  fs::create_directories(staging / "空 的");
  fs::path archive = Pack("书 包.7z", {"index.html", "图片", "Default", "run.sh", "空 的"});

  ASSERT_EQ(Unpack(archive), UN7Z_OK);

  // Whole trees are compared, so the empty folder "空 的" must be unpacked too.
  EXPECT_EQ(ListTree(destination), ListTree(staging));
  for (const char* file :
       {"index.html", "图片/封 面.png", "Default/Service Worker/CacheStorage/data"}) {
    EXPECT_EQ(ReadFile(destination / file), ReadFile(staging / file)) << file;
  }
  EXPECT_TRUE((fs::status(destination / "run.sh").permissions() & fs::perms::owner_exec) !=
              fs::perms::none);
}

TEST_F(Un7zTest, ReplacesFilesThatAreThereAndLeavesOthers) {
  WriteFile(staging / "index.html", "new");
  WriteFile(staging / "js" / "app.js", "new app");
  fs::path archive = Pack("book.7z", {"index.html", "js"});
  // These files exist before the unpack. keep.txt is not in the archive and must be left alone.
  WriteFile(destination / "index.html", "old");
  WriteFile(destination / "js" / "app.js", "old app");
  WriteFile(destination / "keep.txt", "kept");

  ASSERT_EQ(Unpack(archive), UN7Z_OK);

  EXPECT_EQ(ReadFile(destination / "index.html"), "new");
  EXPECT_EQ(ReadFile(destination / "js" / "app.js"), "new app");
  EXPECT_EQ(ReadFile(destination / "keep.txt"), "kept");
  EXPECT_TRUE(TemporaryLeftovers().empty());
}

// A killed unpack leaves the temporary file it was writing; the next unpack
// into the folder removes those that no unpack at work can own.
TEST_F(Un7zTest, TemporariesOfInterruptedUnpacksAreRemoved) {
  // The child exits at once and is reaped, so its id names a process that has ended.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  // Temporaries are named ".un7z-<process id>-<number>". Those of the parent process, which is
  // still running, must be kept, as must names of another form, such as "-1x".
  const std::string self = std::to_string(getpid()), dead = std::to_string(ended);
  struct Case {
    std::string path;
    bool kept;
  } cases[] = {
      {"js/.un7z-" + dead + "-1", false},                   // a process that has ended
      {"deep/er/.un7z-" + dead + "-7", false},              // anywhere below the folder
      {".un7z-" + self + "-99999999", false},               // this id, a number not named yet
      {".un7z-" + std::to_string(getppid()) + "-1", true},  // a process still at work
      {".un7z-notes", true},                                // no name of ours
      {"js/.un7z-" + dead + "-1x", true},
  };
  for (const Case& c : cases) WriteFile(destination / c.path, "left over");
  fs::create_directories(root / "outside");
  // This temporary has an ended process's id, but lies outside the destination and is reachable
  // only through destination/link.
  WriteFile(root / "outside" / (".un7z-" + dead + "-2"), "not below the folder");
  fs::create_directory_symlink(root / "outside", destination / "link");
  WriteFile(staging / "js" / "app.js", "app");
  fs::path archive = Pack("book.7z", {"js"});

  ASSERT_EQ(Unpack(archive), UN7Z_OK);

  for (const Case& c : cases) EXPECT_EQ(fs::exists(destination / c.path), c.kept) << c.path;
  EXPECT_TRUE(fs::exists(root / "outside" / (".un7z-" + dead + "-2")));  // links are not followed
  EXPECT_EQ(ReadFile(destination / "js" / "app.js"), "app");
}

// Each archive holds one hostile entry beside a harmless one: the harmless
// one is unpacked, nothing is written for the hostile one, the result says so.
TEST_F(Un7zTest, EntriesThatWouldLandOutsideAreRefused) {
  struct Case {
    const char* name;
    std::function<fs::path()> makeArchive;
  };
  auto packRenamed = [this](const std::string& archiveName, const std::string& storedName) {
    WriteFile(staging / "evil.txt", "evil");
    fs::path archive = Pack(archiveName, {"good.txt", "evil.txt"});
    // 7z rn changes the stored name, giving an entry name that no file in staging could have. The
    // file is then removed, so later cases do not pack it.
    EXPECT_TRUE(Run7z({"rn", archive.string(), "evil.txt", storedName}));
    fs::remove(staging / "evil.txt");
    return archive;
  };
  auto packLinks = [this](const std::string& archiveName,
                          const std::vector<std::pair<std::string, std::string>>& links) {
    std::vector<std::string> entries{"good.txt"};
    for (const auto& [link, target] : links) {
      fs::create_directories((staging / link).parent_path());
      fs::create_symlink(target, staging / link);
      entries.push_back(link);
    }
    fs::path archive = Pack(archiveName, entries);
    // Removes each link's first path part, such as "d" for "d/up", so the staging folder is clean
    // for the next case.
    for (const auto& link : links) fs::remove_all(staging / *fs::path(link.first).begin());
    return archive;
  };
  std::vector<Case> cases = {
      {"absolute path",
       [&] {
         WriteFile(staging / "abs.txt", "evil");
         // -spf stores the full path, so the entry name is absolute.
         fs::path archive = Pack("abs.7z", {"good.txt", (staging / "abs.txt").string()}, {"-spf"});
         fs::remove(staging / "abs.txt");
         return archive;
       }},
      {"parent folder", [&] { return packRenamed("up.7z", "../evil.txt"); }},
      {"parent folder twice deep", [&] { return packRenamed("up2.7z", "sub/../../evil.txt"); }},
      {"parent folder with backslashes", [&] { return packRenamed("upb.7z", "..\\..\\evil.txt"); }},
      {"link to an absolute path",
       [&] {
         return packLinks("linkabs.7z", {{"secret", (root / "secret").string()}});
       }},
      {"link climbing out",
       [&] {
         // The link climbs two levels above d, past the destination.
         return packLinks("linkup.7z", {{"d/up", "../../secret"}});
       }},
      {"links leading out together",
       [&] {
         // b/c leads to the destination itself, and d leads through it to its parent.
         return packLinks("chain.7z", {{"b/c", ".."}, {"d", "b/c/.."}});
       }},
      {"named pipe",
       [&] {
         mkfifo((staging / "pipe").c_str(), 0644);
         fs::path archive = Pack("fifo.7z", {"good.txt", "pipe"});
         fs::remove(staging / "pipe");
         return archive;
       }},
      {"device",
       [&] {
         return Pack("device.7z", {"good.txt", "/dev/null"});
       }},
  };
  // These two files are written once. Every case removes what it added to staging.
  WriteFile(staging / "good.txt", "good");
  WriteFile(root / "secret", "secret");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(destination);
    // The parent is created in advance, so an unpack that creates it cannot change the snapshot of
    // what lies outside.
    fs::create_directories(destination.parent_path());
    fs::path archive = c.makeArchive();
    std::vector<std::string> outsideBefore = OutsideDestination();

    EXPECT_EQ(Unpack(archive), UN7Z_REFUSED_ENTRY);

    EXPECT_EQ(OutsideDestination(), outsideBefore);
    EXPECT_EQ(ReadFile(destination / "good.txt"), "good");
    EXPECT_EQ(ReadFile(root / "secret"), "secret");
    for (const std::string& path : ListTree(destination)) {
      fs::path entry = destination / path;
      // is_other is true for pipes and devices, so no such node may be written.
      EXPECT_FALSE(fs::is_other(fs::symlink_status(entry))) << path;
      std::error_code error;
      // A dangling path gives an error and is skipped. Everything else must resolve inside the
      // canonical destination, which is resolved too, so the paths compare in the same form.
      fs::path resolved = fs::canonical(entry, error);
      fs::path inside = fs::canonical(destination);
      if (!error) {
        EXPECT_TRUE(resolved == inside || IsUnder(resolved, inside)) << path;
      }
    }
  }
}

TEST_F(Un7zTest, DamagedArchiveLeavesWholeFilesAndReportsIt) {
  std::string content = RandomBytes(3 << 20);
  WriteFile(staging / "a.txt", "first");
  WriteFile(staging / "big.bin", content);
  fs::path archive = Pack("damaged.7z", {"a.txt", "big.bin"}, {"-mx0"});
  {
    std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
    // -mx0 stores 3 MiB of random big.bin, so the bytes at 2 MiB lie inside its stored data.
    file.seekp(2 << 20);
    file << "damage damage damage";
  }
  // An old big.bin that must keep its content when its new copy is damaged.
  WriteFile(destination / "big.bin", "old whole file");

  EXPECT_EQ(Unpack(archive), UN7Z_DAMAGED);

  EXPECT_EQ(ReadFile(destination / "big.bin"), "old whole file");
  EXPECT_TRUE(TemporaryLeftovers().empty());
}

TEST_F(Un7zTest, FailuresAreReported) {
  WriteFile(staging / "sub" / "x.txt", "x");
  fs::path archive = Pack("book.7z", {"sub"});
  fs::path truncated = root / "truncated.7z";
  fs::copy_file(archive, truncated);
  fs::resize_file(truncated, fs::file_size(archive) / 2);
  WriteFile(root / "not-an-archive.7z", "<html>404</html>");

  EXPECT_EQ(Unpack(root / "missing.7z"), UN7Z_CANNOT_OPEN);
  EXPECT_EQ(Unpack(root / "not-an-archive.7z"), UN7Z_CANNOT_OPEN);
  // Only non-OK is required for half an archive. The check below requires that no file of it
  // lands.
  EXPECT_NE(Unpack(truncated), UN7Z_OK);
  EXPECT_FALSE(fs::exists(destination / "sub" / "x.txt"));

  std::u16string archiveW = winapi::WindowsPath(archive.string());
  EXPECT_EQ(Un7z(nullptr, archiveW.c_str()), UN7Z_BAD_PATH);
  EXPECT_EQ(Un7z(archiveW.c_str(), u""), UN7Z_BAD_PATH);
  // The archive path is passed as the destination in the first call, which fails on the null
  // archive.
  EXPECT_EQ(Un7z(archiveW.c_str(), u"C:\\books"), UN7Z_BAD_PATH);  // no such drive

  // The destination is a file, or the archive's folder meets a file.
  std::u16string fileW = winapi::WindowsPath((root / "not-an-archive.7z").string());
  // The destination is an existing file.
  EXPECT_EQ(Un7z(archiveW.c_str(), fileW.c_str()), UN7Z_NO_FOLDER);
  // A file stands where the archive's folder "sub" must go.
  WriteFile(destination / "sub", "a file where the folder goes");
  EXPECT_EQ(Unpack(archive), UN7Z_WRITE_FAILED);
}

TEST_F(Un7zTest, BothProgramFolderLibrariesExportUn7z) {
  WriteFile(staging / "page.html", "page");
  fs::path archive = Pack("book.7z", {"page.html"});
  std::u16string archiveW = winapi::WindowsPath(archive.string());
  for (const char* library : {"libUnzorb.so", "libUnzorb1.so"}) {
    SCOPED_TRACE(library);
    // RTLD_LOCAL keeps the symbols of the two libraries apart. Each library unpacks into a folder
    // of its own.
    void* handle = dlopen((fs::path(VELQUIN_DIST_DIR) / library).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto un7z = reinterpret_cast<int (*)(const WCHAR*, const WCHAR*)>(dlsym(handle, "Un7z"));
    ASSERT_NE(un7z, nullptr);
    fs::path folder = root / library;
    std::u16string folderW = winapi::WindowsPath(folder.string());
    EXPECT_EQ(un7z(archiveW.c_str(), folderW.c_str()), UN7Z_OK);
    EXPECT_EQ(ReadFile(folder / "page.html"), "page");
    dlclose(handle);
  }
}

TEST_F(Un7zTest, WithoutItsArchiveModuleNothingIsUnpackedAndItSaysSo) {
  WriteFile(staging / "page.html", "page");
  fs::path archive = Pack("book.7z", {"page.html"});
  // The library alone in a folder: it looks for its module beside itself,
  // and only there.
  fs::path alone = root / "alone";
  fs::create_directories(alone);
  // Only the library is copied, so its archive module is not beside it.
  fs::copy_file(fs::path(VELQUIN_DIST_DIR) / "libUnzorb1.so", alone / "libUnzorb1.so");
  void* handle = dlopen((alone / "libUnzorb1.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto un7z = reinterpret_cast<int (*)(const WCHAR*, const WCHAR*)>(dlsym(handle, "Un7z"));
  ASSERT_NE(un7z, nullptr);
  // Stderr is captured so the message about the missing module can be checked.
  testing::internal::CaptureStderr();
  const int result = un7z(winapi::WindowsPath(archive.string()).c_str(),
                          winapi::WindowsPath(destination.string()).c_str());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, UN7Z_CANNOT_OPEN);
  EXPECT_NE(said.find("cannot load the archive module"), std::string::npos) << said;
  // ListTree of a folder that does not exist is empty, so this also passes when the destination
  // was never made.
  EXPECT_EQ(ListTree(destination), std::vector<std::string>{});
}
