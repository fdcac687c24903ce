/*
 * Tests the drive and cache-folder helpers: the free-space text and the shortage test read back
 * from it, drives described by letter or by folder, and FindCachedFolder and DeleteFolderTree run
 * on real folders. Each CacheFolders test builds a MyCaChe folder inside its own TempFolder and
 * hands the helpers the Windows form of its paths, made by winapi::WindowsPath. The checks then
 * read the result on the POSIX side through std::filesystem.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DriveInfo.h"
#include "FileHelpers.h"
#include "Files.h"
#include "TempFolder.h"
#include "winapi/paths.h"

namespace fs = std::filesystem;
using DuiLib::CDuiString;

TEST(DriveInfo, FreeSpaceTextAndTheLimit) {
  // GiB is a uint64_t so that products such as 3000 * GiB do not overflow int.
  constexpr uint64_t MiB = 1 << 20, GiB = uint64_t{1} << 30;
  struct Case {
    uint64_t bytes;
    const char16_t* text;
    bool shortOfSpace;
  } cases[] = {
      {12 * GiB + 60 * MiB, u"12.05 G", false},
      {GiB + 512 * MiB, u"1.50 G", false},
      {GiB + 511 * MiB, u"1.49 G", true},
      {512 * MiB, u"0.50 G", true},
      {MiB - 1, u"0.0 G", true},
      {10 * GiB + 1023 * MiB, u"10.99 G", false},
      {3000 * GiB, u"3000.00 G", false},
  };
  // The text gives GiB to two decimals, cut rather than rounded. 1 GiB + 511 MiB is 1.499 and
  // shows 1.49, which counts as short; 1 GiB + 512 MiB shows 1.50, which does not.
  for (const auto& c : cases) {
    CDuiString text = FormatFreeSpace(c.bytes);
    EXPECT_EQ(text, c.text);
    // The shortage is judged from the text, so it sees the cut value, not the byte count.
    EXPECT_EQ(IsFreeSpaceShort(text), c.shortOfSpace) << c.bytes;
  }
  // Empty text counts as short.
  EXPECT_TRUE(IsFreeSpaceShort(u""));
  EXPECT_TRUE(IsFreeSpaceShort(u"12.05"));  // no "G": nothing to read
  // A default DriveInfo and drive Q give no text, while drive Z gives some. The test therefore
  // expects Z: to exist and Q: not to.
  EXPECT_TRUE(DriveInfo().FreeSpaceText().IsEmpty());
  EXPECT_TRUE(DriveInfo(u'Q').FreeSpaceText().IsEmpty());
  EXPECT_FALSE(DriveInfo(u'Z').FreeSpaceText().IsEmpty());
  // The root is the letter and a colon, with no backslash.
  EXPECT_EQ(DriveInfo(u'Z').Root(), u"Z:");
  // Described from a folder: that folder's drive, measured there.
  DriveInfo program = DriveInfo::OfFolder(GetExeDir(0));
  EXPECT_EQ(program.Root(), u"Z:");
  EXPECT_FALSE(program.FreeSpaceText().IsEmpty());
  // A missing folder gives no text even on Z:, where the drive itself does give text.
  EXPECT_TRUE(DriveInfo::OfFolder(u"Z:\\no such folder\\").FreeSpaceText().IsEmpty());
  EXPECT_TRUE(DriveInfo::OfFolder(u"").FreeSpaceText().IsEmpty());
}

// Each test gets a fresh TempFolder whose name holds blanks and non-ASCII characters, so the
// helpers must carry such paths through intact.
class CacheFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of this test's own: suites of other runs may share /tmp.
    root = scratch.posix();
    fs::create_directories(root / "MyCaChe");
  }
  CDuiString Windows(const fs::path& path) { return winapi::WindowsPath(path.string()).c_str(); }
  bool Found(const char16_t* text) {
    bool found = false;
    // FindCachedFolder only ever sets found, so Found starts it at false.
    FindCachedFolder(Windows(root / "MyCaChe"), text, found);
    return found;
  }
  testsupport::TempFolder scratch{"vq 缓存 "};
  fs::path root;
};

// Matching is by substring and case-sensitive. The searched folder's own name counts, and files
// never match.
TEST_F(CacheFolders, FindLooksAtTheFolderAndItsDirectSubFoldersOnly) {
  fs::create_directories(root / "MyCaChe" / "book10" / "Default" / "book3");
  std::ofstream(root / "MyCaChe" / "book4");  // a file, not a folder
  EXPECT_TRUE(Found(u"book1"));               // substring of book10
  EXPECT_TRUE(Found(u"book"));
  EXPECT_TRUE(Found(u"MyCaChe"));
  EXPECT_FALSE(Found(u"book3"));  // two levels down
  EXPECT_FALSE(Found(u"book4"));
  EXPECT_FALSE(Found(u"Book10"));
  bool found = true;
  // A folder that does not exist leaves found as the caller set it.
  FindCachedFolder(Windows(root / "nowhere"), u"x", found);
  EXPECT_TRUE(found);  // never cleared
}

TEST_F(CacheFolders, DeleteRemovesTheWholeTree) {
  fs::path book = root / "MyCaChe" / "book 1";
  fs::create_directories(book / "Default" / "Cache Storage");
  std::ofstream(book / "index.html") << "page";
  std::ofstream(book / "Default" / "Cache Storage" / "数据") << "data";
  fs::create_directories(root / "MyCaChe" / "book 10");
  // The sibling "book 10" shares the prefix "book 1" and must survive the delete.
  DeleteFolderTree(Windows(book));
  EXPECT_FALSE(fs::exists(book));
  EXPECT_TRUE(fs::exists(root / "MyCaChe" / "book 10"));
  DeleteFolderTree(Windows(book));  // gone already: nothing happens
}

// Whatever an unpack left in a book's folder is deleted with it: names the
// file calls refuse, names that are no valid UTF-8, and paths far beyond 260
// characters (and beyond what a single system call takes).
TEST_F(CacheFolders, DeleteReachesEveryNameAndDepth) {
  fs::path book = root / "MyCaChe" / "book1";
  fs::create_directories(book);
  struct Case {
    const char* what;
    std::vector<std::string> folders;  // made one below the other
    std::string file;
  } cases[] = {
      {"device names", {"aux", "con.d"}, "aux.txt"},
      {"trailing full stops and blanks", {"dot.", "blank "}, "dot."},
      {"a name of 255 bytes", {std::string(255, 'n')}, std::string(255, 'f')},
      {"a name that is no valid UTF-8", {"\xff\xfe"}, "\x80.png"},
      {"a path beyond 260 characters", std::vector<std::string>(30, "Default"), "index.html"},
      {"a path beyond 4096 bytes", std::vector<std::string>(40, std::string(200, 'd')), "data"},
  };
  for (const Case& c : cases) {
    // Each level is made with mkdirat and openat relative to the folder above it. No path ever
    // grows long, and names that path-based calls reject can still be made.
    int fd = open(book.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (const std::string& folder : c.folders) {
      ASSERT_EQ(mkdirat(fd, folder.c_str(), 0755), 0) << c.what;
      int next = openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY);
      close(fd);
      fd = next;
      ASSERT_GE(fd, 0) << c.what;
    }
    int file = openat(fd, c.file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0) << c.what;
    close(file);
    close(fd);
  }

  DeleteFolderTree(Windows(book));

  // symlink_status makes a leftover link at book count as still existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(book)));
  EXPECT_TRUE(fs::exists(root / "MyCaChe"));
}

// Links in the tree are removed as links: nothing they lead to is touched.
TEST_F(CacheFolders, DeleteRemovesLinksNotWhatTheyLeadTo) {
  fs::path book = root / "MyCaChe" / "book1";
  fs::path beside = root / "program";
  fs::create_directories(book / "a");
  fs::create_directories(beside / "Resources");
  std::ofstream(beside / "Velquin.exe") << "program";
  std::ofstream(beside / "Resources" / "config.dat") << "config";
  // These links point up the tree, through each other, and out to the program folder. A delete
  // that followed any of them would reach MyCaChe or the program's files.
  fs::create_directory_symlink("..", book / "a" / "up");
  fs::create_directory_symlink("up/..", book / "a" / "up2");
  fs::create_directory_symlink("up2/../..", book / "a" / "up3");
  fs::create_directory_symlink(beside, book / "program");
  fs::create_symlink(beside / "Velquin.exe", book / "a" / "exe");

  DeleteFolderTree(Windows(book));

  EXPECT_FALSE(fs::exists(fs::symlink_status(book)));
  // The files behind the links keep their contents, so they were neither deleted nor emptied.
  EXPECT_EQ(testsupport::ReadWholeFile(beside / "Velquin.exe"), "program");
  EXPECT_EQ(testsupport::ReadWholeFile(beside / "Resources" / "config.dat"), "config");
  EXPECT_TRUE(fs::exists(root / "MyCaChe"));
}
