/*
 * Checks the file-finding, disk-space and drive calls against a real folder tree made under a
 * temporary folder. Each FindTest builds MyCaChe with two sub-folders and two files at the top,
 * plus a file and a folder inside book10, every file holding the five bytes "12345". Patterns are
 * given as Windows paths through TempFolder::windows, while the tree is built through its posix
 * path. List turns one FindFirstFileW/FindNextFileW walk into a set, so entry order never matters.
 * The disk tests compare the "Z:" numbers with statvfs on the same folder and on the root file
 * system.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <atlmfc/CFileFind.h>
#include <windows.h>

#include "TempFolder.h"

using testsupport::TempFolder;

namespace {

using Names = std::set<std::u16string>;

// Names found by FindFirstFileW/FindNextFileW; folders get a trailing "\".
Names List(const std::u16string& pattern, DWORD* error = nullptr) {
  // On failure the error goes to *error when a pointer is given, and the returned set is empty;
  // with a null pointer the error is dropped.
  Names names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return names;
  }
  // The first entry is already in data from FindFirstFileW, so a do-while records it before any
  // FindNextFileW call.
  do {
    std::u16string name = data.cFileName;
    names.insert(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? name + u"\\" : name);
  } while (FindNextFileW(find, &data));
  // A walk must stop with ERROR_NO_MORE_FILES and not some other failure; the second FindClose
  // must fail because the handle is already closed.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  return names;
}

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // MyCaChe/book1, book10 (with a file and a sub-folder), notes.txt, Readme
    for (const char* folder : {"MyCaChe/book1", "MyCaChe/book10/deep"})
      std::filesystem::create_directories(temp_.posix() + "/" + folder);
    for (const char* file : {"MyCaChe/notes.txt", "MyCaChe/Readme", "MyCaChe/book10/page.html"})
      std::ofstream(temp_.posix() + "/" + file) << "12345";
  }
  std::u16string Cache(const std::u16string& under = u"") const {
    // An empty argument names MyCaChe itself: Cache() gives the Windows form of <temp>/MyCaChe,
    // and Cache(u"book1") gives that of <temp>/MyCaChe/book1.
    return temp_.windows(under.empty() ? u"MyCaChe" : u"MyCaChe\\" + under);
  }
  TempFolder temp_;
};

// "*.*" matches Readme even though it has no dot, and "book?" takes exactly one character, so
// book10 is left out. BOOK* and *.TXT show that matching ignores case, a pattern without wildcards
// finds just that entry, and a path mixing "/" with "\" is accepted.
TEST_F(FindTest, WildcardsTable) {
  struct Case {
    std::u16string pattern;
    Names names;
  } cases[] = {
      {Cache(u"*"), {u".\\", u"..\\", u"book1\\", u"book10\\", u"notes.txt", u"Readme"}},
      {Cache(u"*.*"), {u".\\", u"..\\", u"book1\\", u"book10\\", u"notes.txt", u"Readme"}},
      {Cache(u"book?"), {u"book1\\"}},
      {Cache(u"BOOK*"), {u"book1\\", u"book10\\"}},
      {Cache(u"*.TXT"), {u"notes.txt"}},
      {Cache(), {u"MyCaChe\\"}},                       // a plain path finds itself
      {Cache(u"notes.txt"), {u"notes.txt"}},
      {temp_.windows(u"MyCaChe/book10\\*"), {u".\\", u"..\\", u"deep\\", u"page.html"}},
  };
  // The pattern is printed on a mismatch so the failing row can be told apart.
  for (const Case& c : cases) EXPECT_EQ(List(c.pattern), c.names) << winapi::ToUtf8(c.pattern);

  WIN32_FIND_DATAW data;
  // The five bytes written in SetUp all fit in the low half of the size.
  HANDLE find = FindFirstFileW(Cache(u"notes.txt").c_str(), &data);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  FindClose(find);
}

// A link is listed and reported as itself: a reparse point, never a folder,
// whether it leads to a folder, a file or nowhere.
TEST_F(FindTest, LinksAreReparsePointsNotFolders) {
  std::filesystem::path cache = temp_.posix() + "/MyCaChe";
  // "up" leads to the parent of MyCaChe, so a finder that followed links as folders could loop;
  // "dangling" leads nowhere.
  std::filesystem::create_directory_symlink("book10", cache / "to-folder");
  std::filesystem::create_directory_symlink("..", cache / "up");
  std::filesystem::create_symlink("notes.txt", cache / "to-file");
  std::filesystem::create_symlink("missing", cache / "dangling");
  for (const char16_t* name : {u"to-folder", u"up", u"to-file", u"dangling"}) {
    SCOPED_TRACE(winapi::ToUtf8(name));
    WIN32_FIND_DATAW data;
    // The whole folder is listed again for each link. The entry with the link's name must show
    // exactly FILE_ATTRIBUTE_REPARSE_POINT, with no directory bit even for to-folder and up.
    HANDLE find = FindFirstFileW(Cache(u"*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    bool listed = false;
    do {
      if (std::u16string(data.cFileName) != name) continue;
      listed = true;
      EXPECT_EQ(data.dwFileAttributes, DWORD{FILE_ATTRIBUTE_REPARSE_POINT});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_TRUE(listed);
    // Asked for by name, GetFileAttributesW and FindFirstFileW report the same bare reparse-point
    // attribute as the listing.
    EXPECT_EQ(GetFileAttributesW(Cache(name).c_str()), DWORD{FILE_ATTRIBUTE_REPARSE_POINT});
    ASSERT_NE(FindFirstFileW(Cache(name).c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, DWORD{FILE_ATTRIBUTE_REPARSE_POINT});
  }
  // A link removed with DeleteFileW goes alone; what it led to stays.
  EXPECT_TRUE(DeleteFileW(Cache(u"to-folder").c_str()));
  EXPECT_TRUE(DeleteFileW(Cache(u"to-file").c_str()));
  // After both links are deleted, book10 keeps its four entries and notes.txt is still found.
  EXPECT_EQ(List(Cache(u"book10\\*")), (Names{u".\\", u"..\\", u"deep\\", u"page.html"}));
  EXPECT_EQ(List(Cache(u"notes.txt")), Names{u"notes.txt"});
}

// *.zip in an existing folder and a missing name give ERROR_FILE_NOT_FOUND, while a missing folder
// or the C: drive gives ERROR_PATH_NOT_FOUND.
TEST_F(FindTest, NothingFoundGivesTheRightError) {
  struct Case {
    std::u16string pattern;
    DWORD error;
  } cases[] = {
      {Cache(u"*.zip"), ERROR_FILE_NOT_FOUND},
      {Cache(u"missing"), ERROR_FILE_NOT_FOUND},
      {temp_.windows(u"nowhere\\*"), ERROR_PATH_NOT_FOUND},
      {Cache(u"*\\*"), ERROR_INVALID_NAME},  // a wildcard in a folder part matches nothing
      {u"C:\\*", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Starting at 0 means a List that unexpectedly succeeded leaves 0 and fails the comparison.
    DWORD error = 0;
    EXPECT_TRUE(List(c.pattern, &error).empty());
    EXPECT_EQ(error, c.error) << winapi::ToUtf8(c.pattern);
  }
  WIN32_FIND_DATAW data;
  // A null pattern, a null result buffer and a null handle each make the call fail.
  EXPECT_EQ(FindFirstFileW(nullptr, &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileW(Cache(u"*").c_str(), nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextFileW(nullptr, &data));
}

// FindNextFile loads the next entry and returns whether more follow. The loop therefore handles
// the entry just loaded even when more turns FALSE, and each entry is read only after FindNextFile
// has loaded it. IsDots skips "." and "..".
TEST_F(FindTest, FileFinderWalksInTheMfcWay) {
  CFileFind finder;
  Names seen;
  BOOL more = finder.FindFile(Cache(u"*.*").c_str());
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    CString path = finder.GetFilePath();
    // GetFilePath is the searched folder joined with the entry's name.
    EXPECT_EQ(std::u16string(path.GetString()), Cache(finder.GetFileName().str()));
    seen.insert(finder.GetFileName().str() + (finder.IsDirectory() ? u"\\" : u""));
  }
  EXPECT_EQ(seen, (Names{u"book1\\", u"book10\\", u"notes.txt", u"Readme"}));

  // A plain folder path finds one entry. FindNextFile returns FALSE yet still loads it, so the
  // folder's own attributes and path can be read.
  EXPECT_TRUE(finder.FindFile(Cache().c_str()));
  EXPECT_FALSE(finder.FindNextFile());  // the one entry is the last
  EXPECT_TRUE(finder.IsDirectory());
  EXPECT_FALSE(finder.IsDots());
  EXPECT_EQ(finder.GetFilePath(), Cache().c_str());
  // An invalid pattern makes FindFile fail, and FindNextFile after it stays FALSE.
  EXPECT_FALSE(finder.FindFile(Cache(u"*\\*").c_str()));
  EXPECT_FALSE(finder.FindNextFile());
}

// Total must be f_blocks times f_frsize. The caller's free space must be f_bavail times f_frsize
// within 64 MiB: for example, 1000000 available blocks of 4096 bytes give about 4.1e9 bytes.
TEST_F(FindTest, FreeSpaceOfTheDriveHoldingAFolder) {
  struct statvfs info;
  ASSERT_EQ(statvfs(temp_.posix().c_str(), &info), 0);
  ULARGE_INTEGER forCaller, total, totalFree;
  ASSERT_TRUE(GetDiskFreeSpaceExW(Cache().c_str(), &forCaller, &total, &totalFree));
  EXPECT_EQ(total.QuadPart, info.f_blocks * info.f_frsize);
  // Others may write meanwhile: allow a little drift.
  double expected = static_cast<double>(info.f_bavail) * info.f_frsize;
  EXPECT_NEAR(static_cast<double>(forCaller.QuadPart), expected, 64.0 * 1024 * 1024);
  // The total free space includes any space held back from the caller, so it is never below
  // forCaller.
  EXPECT_GE(totalFree.QuadPart, forCaller.QuadPart);

  // "Z:" alone names the drive: its root's file system, wherever the
  // current folder lies.
  struct statvfs root;
  ASSERT_EQ(statvfs("/", &root), 0);
  double rootFree = static_cast<double>(root.f_bavail) * root.f_frsize;
  std::filesystem::path before = std::filesystem::current_path();
  // Moving the current folder into the temporary one shows that "Z:" still reports the root file
  // system.
  std::filesystem::current_path(temp_.posix());
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceW(u"Z:", &sectorsPerCluster, &bytesPerSector, &freeClusters,
                                &totalClusters));
  std::filesystem::current_path(before);
  // Free and total clusters are capped at 0xFFFFFFFF to fit a DWORD, so the expected free bytes
  // are capped at that many f_frsize blocks. For example, 5e9 free blocks of 4096 bytes expect
  // 4294967295 × 4096 bytes.
  double bytes = 1.0 * sectorsPerCluster * bytesPerSector * freeClusters;
  EXPECT_NEAR(bytes, std::min(rootFree, 4294967295.0 * root.f_frsize), 64.0 * 1024 * 1024);
  EXPECT_EQ(totalClusters, std::min<fsblkcnt_t>(root.f_blocks, 0xFFFFFFFF));

  // Outputs that aren't needed may be null; a missing folder fails with ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(GetDiskFreeSpaceExW(temp_.windows(u"nowhere").c_str(), &forCaller, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(GetDiskFreeSpaceW(u"C:\\", nullptr, nullptr, nullptr, nullptr));
}

TEST(DriveTest, OnlyDriveZExists) {
  // Bit 0 stands for A, so 1 << 25 is Z alone.
  EXPECT_EQ(GetLogicalDrives(), 1u << 25);
  EXPECT_EQ(GetDriveTypeW(u"Z:\\"), UINT{DRIVE_FIXED});
  EXPECT_EQ(GetDriveTypeW(u"Z:"), UINT{DRIVE_FIXED});
  EXPECT_EQ(GetDriveTypeW(u"C:\\"), UINT{DRIVE_NO_ROOT_DIR});
  WCHAR drives[8];
  // The buffer gets "Z:\" followed by two nulls, and the return of 4 is the length without the
  // final null. With room for only 3 characters, the call returns 5, the size needed including
  // both nulls.
  EXPECT_EQ(GetLogicalDriveStringsW(8, drives), 4u);
  EXPECT_EQ(std::u16string(drives), u"Z:\\");
  EXPECT_EQ(drives[4], 0);
  EXPECT_EQ(GetLogicalDriveStringsW(3, drives), 5u);
}

}  // namespace
