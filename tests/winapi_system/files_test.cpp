/*
 * Checks the file calls on Windows paths whose Z: drive maps onto the POSIX file system: what each
 * makes on disk and the Windows error each reports. It covers Windows name rules (trailing dots
 * and blanks dropped, device names, lone surrogates), the 259-character limit and the verbatim
 * "\\?\" form that passes it, refusal of verbatim forms without a drive or with steps, pipes and
 * folders that must not open as files, the shell's tree deletion, runtime open modes and ANSI
 * narrow paths, the current folder and module path, and MoveFileExW's replace and copy rules.
 * TakeNames both lists and empties the temporary folder, so each case starts empty.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "Files.h"
#include "TempFolder.h"

using testsupport::TempFolder;

namespace {

// stat follows links, so a link to a folder counts as a folder; a missing name gives false.
bool IsFolder(const std::string& posix) {
  struct stat info;
  return stat(posix.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(FilesTest, FoldersAndFilesOnMappedPathsWithBlanksAndChinese) {
  TempFolder temp;
  std::u16string folder = temp.windows(u"课件 1");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_TRUE(IsFolder(temp.posix() + "/课件 1"));
  // Making the same folder twice fails with ERROR_ALREADY_EXISTS instead of succeeding.
  EXPECT_FALSE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // A missing parent gives ERROR_PATH_NOT_FOUND, and no intermediate folder is made.
  EXPECT_FALSE(CreateDirectoryW(temp.windows(u"missing\\child").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            DWORD{FILE_ATTRIBUTE_DIRECTORY});

  // Mixed separators and a trailing one name the same folder.
  std::u16string file = folder + u"/书.dat";
  FILE* out = _wfopen(file.c_str(), u"wb+");
  ASSERT_NE(out, nullptr);
  fputs("data", out);
  fclose(out);
  DWORD attributes = GetFileAttributesW(file.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

  // The trailing backslash still names the folder, which holds the file and so is not removed.
  EXPECT_FALSE(RemoveDirectoryW((folder + u"\\").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  // DeleteFileW on a folder fails with ERROR_ACCESS_DENIED, as on Windows.
  EXPECT_FALSE(DeleteFileW(folder.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DeleteFileW(file.c_str()));
  EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  // The parent exists, so the missing file gives ERROR_FILE_NOT_FOUND rather than
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
  EXPECT_FALSE(IsFolder(temp.posix() + "/课件 1"));
}

TEST(FilesTest, BadPathsFailTheWindowsWay) {
  // Seven characters of prefix plus 300 gives 307, past the 259 a plain path may hold.
  std::u16string tooLong = u"Z:\\tmp\\" + std::u16string(300, u'a');
  struct Case {
    const WCHAR* path;
    DWORD error;
  } cases[] = {
      {nullptr, ERROR_INVALID_PARAMETER},
      {u"", ERROR_PATH_NOT_FOUND},
      {tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE},
      {u"C:\\Windows", ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\x", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Clearing the last error first keeps a value left by an earlier call from passing the check.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(CreateDirectoryW(c.path, nullptr));
    EXPECT_FALSE(DeleteFileW(c.path));
    EXPECT_FALSE(RemoveDirectoryW(c.path));
    EXPECT_EQ(_wfopen(c.path, u"rb"), nullptr);
    EXPECT_EQ(_waccess(c.path, 0), -1);
  }
}

// The names on disk in a folder, sorted; removes them.
std::vector<std::string> TakeNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.push_back(entry.path().string().substr(folder.size() + 1));
  std::sort(names.begin(), names.end());
  // Only the top entries are removed, with everything below them, so the folder itself stays for
  // the next case.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry);
  return names;
}

// Names Windows reads otherwise than a POSIX file system would: a caller
// must get the file Windows would give, or the failure.
TEST(FilesTest, NamesAreReadAsWindowsReadsThem) {
  TempFolder temp;
  struct Case {
    std::u16string name;  // under the temporary folder
    bool opens;
    std::vector<std::string> onDisk;
  } cases[] = {
      {u"f.txt.", true, {"f.txt"}},
      {u"f.txt ", true, {"f.txt"}},
      {u"f.txt. . .", true, {"f.txt"}},
      {u"f..txt", true, {"f..txt"}},
      {u"sub.\\f.txt", true, {"sub", "sub/f.txt"}},
      {u"NUL", true, {}},
      {u"nul.txt", true, {}},
      {u"Nul .log", true, {}},
      {u"sub\\NUL", true, {"sub"}},
      {u"NULL", true, {"NULL"}},
      {u"CON", false, {}},
      {u"prn.txt", false, {}},
      {u"aux", false, {}},
      {u"COM1", false, {}},
      {u"lpt9.log", false, {}},
      {u"COM10", true, {"COM10"}},
      {u"a\xD800", false, {}},
      {u"a\xDC00", false, {}},
      {u"\xDE00" u"b", false, {}},
      {u"a\xD83D\xDE00", true, {"a\xF0\x9F\x98\x80"}},
  };
  for (const Case& c : cases) {
    std::string label = winapi::ToUtf8(c.name);
    // For names under "sub" the folder part is made first; "sub." is made as "sub", since its
    // trailing dot is dropped.
    if (c.name.rfind(u"sub", 0) == 0) {
      ASSERT_TRUE(CreateDirectoryW(temp.windows(c.name.substr(0, c.name.find(u'\\'))).c_str(), nullptr))
          << label;
    }
    FILE* file = _wfopen(temp.windows(c.name).c_str(), u"wb");
    EXPECT_EQ(file != nullptr, c.opens) << label;
    if (file) {
      // A NUL name still takes the write, while nothing of it reaches the disk.
      EXPECT_EQ(fputs("data", file), 1) << label;
      fclose(file);
    }
    // NUL names, with or without an extension and with a blank before the dot, leave nothing; NULL
    // and COM10 are plain names, and a valid surrogate pair is stored as its four UTF-8 bytes.
    EXPECT_EQ(TakeNames(temp.posix()), c.onDisk) << label;
  }

  // Every other call refuses what it cannot reach.
  struct Refused {
    std::u16string name;
    DWORD error;
  } refused[] = {{u"COM1", ERROR_FILE_NOT_FOUND},
                 {u"aux.txt", ERROR_FILE_NOT_FOUND},
                 {u"CON", ERROR_FILE_NOT_FOUND},
                 {u"a\xD800", ERROR_INVALID_NAME}};
  // Device names give ERROR_FILE_NOT_FOUND, a lone surrogate gives ERROR_INVALID_NAME, and nothing
  // appears on disk.
  for (const Refused& r : refused) {
    std::u16string path = temp.windows(r.name);
    std::string label = winapi::ToUtf8(r.name);
    EXPECT_FALSE(CreateDirectoryW(path.c_str(), nullptr)) << label;
    EXPECT_EQ(GetLastError(), r.error) << label;
    EXPECT_FALSE(DeleteFileW(path.c_str())) << label;
    EXPECT_EQ(GetLastError(), r.error) << label;
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << label;
    EXPECT_EQ(TakeNames(temp.posix()), std::vector<std::string>{}) << label;
  }
}

// Windows takes a path of up to 259 characters and refuses one of 260.
TEST(FilesTest, PathsUpTo259CharactersAreTaken) {
  TempFolder temp;
  std::u16string folder = temp.windows() + u"\\";
  for (size_t length : {size_t{258}, size_t{259}, size_t{260}, size_t{261}}) {
    // The path is padded with 'n' to exactly the length tried; e.g. a 20-character folder part
    // gets 238 of them for 258. The folder part must be shorter than 258, or the size_t difference
    // wraps.
    std::u16string path = folder + std::u16string(length - folder.size(), u'n');
    // MAX_PATH is 260, so 258 and 259 fit while 260 and 261 are refused.
    bool fits = length < MAX_PATH;
    SetLastError(0);
    EXPECT_EQ(CreateDirectoryW(path.c_str(), nullptr) != FALSE, fits) << length;
    if (!fits) {
      EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE) << length;
    }
    EXPECT_EQ(RemoveDirectoryW(path.c_str()) != FALSE, fits) << length;
    FILE* file = _wfopen(path.c_str(), u"wb");
    EXPECT_EQ(file != nullptr, fits) << length;
    if (file) fclose(file);
    // Each length that fits leaves one entry, the file written after the folder was removed; one
    // that does not fit leaves none.
    EXPECT_EQ(TakeNames(temp.posix()).size(), fits ? 1u : 0u) << length;
  }
}

// The verbatim form ("\\?\" first) reaches a longer path, and takes its
// names as they stand.
TEST(FilesTest, VerbatimPathsPassTheLimitAndKeepTheirNames) {
  TempFolder temp;
  const std::u16string verbatim = u"\\\\?\\";
  std::u16string near = temp.windows() + u"\\" + std::u16string(150, u'n');
  // Each part adds 151 characters, so the second level goes past 259 in the plain form while its
  // parent still fits.
  std::u16string deep = near + u"\\" + std::u16string(150, u'd');
  std::u16string file = deep + u"\\aria2.conf";
  ASSERT_TRUE(CreateDirectoryW(near.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(deep.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  ASSERT_TRUE(CreateDirectoryW((verbatim + deep).c_str(), nullptr));
  FILE* written = _wfopen((verbatim + file).c_str(), u"wb");
  ASSERT_NE(written, nullptr);
  fclose(written);
  // The same file under its plain, too long name cannot be opened.
  EXPECT_EQ(_wfopen(file.c_str(), u"rb"), nullptr);
  // The verbatim form keeps the trailing dot, so the file is renamed to "aria2.conf." on disk
  // rather than staying as it is.
  EXPECT_TRUE(MoveFileExW((verbatim + file).c_str(), (verbatim + file + u".").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  std::string posixDeep = temp.posix() + "/" + std::string(150, 'n') + "/" + std::string(150, 'd');
  EXPECT_TRUE(std::filesystem::is_regular_file(posixDeep + "/aria2.conf."));
  EXPECT_TRUE(DeleteFileW((verbatim + file + u".").c_str()));
  EXPECT_TRUE(RemoveDirectoryW((verbatim + deep).c_str()));
  EXPECT_FALSE(std::filesystem::exists(posixDeep));
}

// Windows takes a verbatim path only as an absolute path with its drive and
// never resolves a name in it. Every other form fails every file call, and
// nothing is made, opened or removed where a relative or POSIX reading of it
// would lead (the folders such a reading needs are there).
TEST(FilesTest, VerbatimPathsWithoutTheirDriveOrWithStepsAreRefused) {
  TempFolder temp;
  // The current folder is moved to work/current so that a relative reading of each path would land
  // there; the folders below are made so that no failure comes from a missing parent.
  const std::string current = temp.posix() + "/work/current";
  for (const char* below : {"/UNC/srv/share", "/GLOBALROOT/Device", "/rel"})
    std::filesystem::create_directories(current + below);
  const std::string before = std::filesystem::current_path();
  std::filesystem::current_path(current);
  const std::u16string verbatim = u"\\\\?\\";
  struct Case {
    std::u16string path;
    std::string reaches;  // where a POSIX reading would lead
    DWORD error;
  } cases[] = {
      {verbatim + u"UNC\\srv\\share\\f", current + "/UNC/srv/share/f", ERROR_PATH_NOT_FOUND},
      {verbatim + u"GLOBALROOT\\Device\\f", current + "/GLOBALROOT/Device/f", ERROR_PATH_NOT_FOUND},
      {verbatim + u"rel\\f", current + "/rel/f", ERROR_PATH_NOT_FOUND},
      {verbatim + u"..\\..\\f", temp.posix() + "/f", ERROR_INVALID_NAME},
      {verbatim + winapi::FromUtf8(temp.posix()) + u"/f", temp.posix() + "/f", ERROR_INVALID_NAME},
      {verbatim + temp.windows(u"work\\..\\f"), temp.posix() + "/f", ERROR_INVALID_NAME},
      {verbatim + temp.windows(u"work\\.\\f"), temp.posix() + "/work/f", ERROR_INVALID_NAME},
      {verbatim + temp.windows(u"work/f"), temp.posix() + "/work/f", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(winapi::ToUtf8(c.path));
    const WCHAR* path = c.path.c_str();
    auto refused = [&](bool failed) {
      EXPECT_TRUE(failed);
      EXPECT_EQ(GetLastError(), c.error);
    };
    refused(!CreateDirectoryW(path, nullptr));
    refused(_wfopen(path, u"wb") == nullptr);
    int fd = -1;
    // _wsopen_s is checked only for failing; its last error is not compared.
    EXPECT_NE(_wsopen_s(&fd, path, _O_WRONLY | _O_CREAT, _SH_DENYNO, _S_IREAD | _S_IWRITE), 0);
    EXPECT_FALSE(std::filesystem::exists(c.reaches));

    // A file is planted where the POSIX reading leads, and reading, deleting and moving must all
    // fail while leaving its content as written.
    std::ofstream(c.reaches) << "kept";
    refused(GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES);
    refused(_wfopen(path, u"rb") == nullptr);
    refused(!DeleteFileW(path));
    refused(!MoveFileExW(path, temp.windows(u"moved").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(testsupport::ReadWholeFile(c.reaches), "kept");
    std::filesystem::remove(c.reaches);

    // A folder is then planted there, and neither removal nor a search may reach it.
    std::filesystem::create_directory(c.reaches);
    refused(!RemoveDirectoryW(path));
    WIN32_FIND_DATAW found;
    refused(FindFirstFileW((c.path + u"\\*").c_str(), &found) == INVALID_HANDLE_VALUE);
    EXPECT_TRUE(IsFolder(c.reaches));
    std::filesystem::remove(c.reaches);
  }
  // No ASSERT sits in the loop, so this restore of the current folder is always reached.
  std::filesystem::current_path(before);
}

// Opens path with mode on a thread (err: its errno); a call still blocked
// after the deadline is released by opening the pipe's other end, and
// reported as blocked.
FILE* OpenWithDeadline(const std::u16string& path, const WCHAR* mode, const std::string& posix,
                       bool& blocked, int& err) {
  std::promise<FILE*> done;
  std::future<FILE*> result = done.get_future();
  std::thread call([&] {
    errno = 0;
    FILE* file = _wfopen(path.c_str(), mode);
    err = errno;
    done.set_value(file);
  });
  // The open runs on its own thread so that a call blocked on a pipe can be found after 60 seconds
  // instead of hanging the test.
  blocked = result.wait_for(std::chrono::seconds(60)) != std::future_status::ready;
  // Opening a pipe read-write without blocking succeeds without a partner, and gives the blocked
  // open the other end it waits for; it is done only when the call is still blocked.
  int other = blocked ? open(posix.c_str(), O_RDWR | O_NONBLOCK) : -1;
  call.join();
  if (other >= 0) close(other);
  // err is written by the thread before it sets the promise, and is read only after the join.
  return result.get();
}

// A name in a Windows folder is a file or a folder: a pipe planted at a
// record file's name must neither block the runtime's open nor be read or
// written, and a folder never opens as a file.
TEST(FilesTest, OnlyFilesOpenAndAPipeNeverBlocks) {
  TempFolder temp;
  std::string pipe = temp.posix() + "/pipe.dat", folder = temp.posix() + "/folder.dat";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const std::string& posix : {pipe, folder}) {
    // Each of the five modes, reading, updating, writing or appending, must fail with EACCES on
    // both the pipe and the folder, without blocking.
    for (const WCHAR* mode : {u"rb", u"rb+", u"wb", u"wb+", u"ab"}) {
      std::string label = posix + " " + winapi::ToUtf8(mode);
      bool blocked = false;
      int err = 0;
      FILE* file = OpenWithDeadline(winapi::WindowsPath(posix), mode, posix, blocked, err);
      EXPECT_FALSE(blocked) << label;
      EXPECT_EQ(file, nullptr) << label;
      if (file) {
        fclose(file);
      } else {
        EXPECT_EQ(err, EACCES) << label;
      }
    }
  }
  struct stat info;
  // The pipe is still a pipe afterwards, so no open replaced it with a file.
  EXPECT_TRUE(stat(pipe.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
}

// The shell's deletion of a tree: the outcome is told, a link named in the
// list goes alone, and nothing but deletion is done.
TEST(FilesTest, ShellDeletionOfFilesFoldersAndLinks) {
  TempFolder temp;
  std::filesystem::create_directories(temp.posix() + "/tree/sub");
  std::ofstream(temp.posix() + "/tree/sub/page.html") << "page";
  std::ofstream(temp.posix() + "/file.txt") << "file";
  std::filesystem::create_directory_symlink(temp.posix() + "/tree", temp.posix() + "/link");
  // pFrom is a list that ends with two NULs: each caller adds one u'\0', and c_str adds the other.
  // fAnyOperationsAborted starts as TRUE so the check shows that the call cleared it.
  auto deleteList = [](const std::u16string& paths, UINT operation = FO_DELETE) {
    SHFILEOPSTRUCTW op = {};
    op.wFunc = operation;
    op.pFrom = paths.c_str();
    op.fAnyOperationsAborted = TRUE;
    int result = SHFileOperationW(&op);
    EXPECT_FALSE(op.fAnyOperationsAborted);
    return result;
  };
  std::u16string tree = temp.windows(u"tree") + u'\0';
  EXPECT_EQ(deleteList(tree, 0x0001), ERROR_INVALID_PARAMETER);  // a move is not offered
  EXPECT_TRUE(std::filesystem::exists(temp.posix() + "/tree/sub/page.html"));
  // Deleting the link removes only the link; the page in the tree it points to stays.
  EXPECT_EQ(deleteList(temp.windows(u"link") + u'\0'), 0);
  EXPECT_TRUE(std::filesystem::exists(temp.posix() + "/tree/sub/page.html"));
  // Two names in one list: the tree with its content and the file go, and with the link already
  // gone the folder is left empty.
  EXPECT_EQ(deleteList(tree + temp.windows(u"file.txt") + u'\0'), 0);
  EXPECT_TRUE(TakeNames(temp.posix()).empty());
  // Deleting a name that no longer exists reports ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(deleteList(tree), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(deleteList(std::u16string(u"Z:\\") + u'\0'), 0);  // never the root
}

TEST(FilesTest, RuntimeOpenModesAndNarrowPaths) {
  TempFolder temp;
  std::u16string file = temp.windows(u"rec.dat");
  EXPECT_EQ(_wfopen(file.c_str(), u"rb+"), nullptr);  // must exist
  EXPECT_EQ(errno, ENOENT);
  // A letter that is no mode, or both r and w together, is refused.
  EXPECT_EQ(_wfopen(file.c_str(), u"rq"), nullptr);   // not a mode
  EXPECT_EQ(_wfopen(file.c_str(), u"wr"), nullptr);
  // Flags after the mode letters, and a ccs= part, are accepted.
  FILE* f = _wfopen(file.c_str(), u"wbN, ccs=UTF-8");
  ASSERT_NE(f, nullptr);
  fputs("abc", f);
  fclose(f);
  f = _wfopen(file.c_str(), u"rb+");
  ASSERT_NE(f, nullptr);
  fputs("X", f);
  fclose(f);
  // rb+ opens without truncating, so writing "X" over "abc" leaves "Xbc".
  EXPECT_EQ(testsupport::ReadWholeFile(temp.posix() + "/rec.dat"), "Xbc");

  // Narrow paths are in the ANSI code page: "书" is CA E9 in GBK.
  std::string narrowFolder = winapi::ToAnsi(temp.windows(u"书"));
  EXPECT_EQ(_access(narrowFolder.c_str(), 0), -1);
  EXPECT_EQ(_mkdir(narrowFolder.c_str()), 0);
  EXPECT_TRUE(IsFolder(temp.posix() + "/书"));
  EXPECT_EQ(_access(narrowFolder.c_str(), 0), 0);
  std::string narrowFile = narrowFolder + "\\a.7z";
  FILE* g = winapi::crt::fopen(narrowFile.c_str(), "wb");
  ASSERT_NE(g, nullptr);
  fclose(g);
  // remove deletes files only: the folder stays, and a second remove of the deleted file fails.
  EXPECT_EQ(winapi::crt::remove(narrowFolder.c_str()), -1);  // files only
  EXPECT_EQ(winapi::crt::remove(narrowFile.c_str()), 0);
  EXPECT_EQ(winapi::crt::remove(narrowFile.c_str()), -1);
  EXPECT_EQ(_access(nullptr, 0), -1);
}

TEST(FilesTest, CurrentFolderAndModulePathInWindowsForm) {
  TempFolder temp;
  std::string before = std::filesystem::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW(temp.windows().c_str()));
  std::u16string expected = temp.windows();
  WCHAR buffer[MAX_PATH];
  // The current folder comes back in Windows form, with its length returned without the NUL.
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);
  // Too small: the size needed, with the NUL, and the buffer untouched.
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetCurrentDirectoryW(4, small), expected.size() + 1);
  EXPECT_EQ(small[0], u'x');
  // The folder is restored through its Windows form, so the POSIX path is mapped back as well.
  ASSERT_TRUE(SetCurrentDirectoryW(winapi::WindowsPath(before).c_str()));

  WCHAR module[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  ASSERT_GT(length, 3u);
  EXPECT_EQ(std::u16string(module, 3), u"Z:\\");
  EXPECT_NE(std::u16string(module).find(u"winapi_system_tests"), std::u16string::npos);
  // A null module handle and the handle of the main program give the same path.
  EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), module, MAX_PATH), length);

  WCHAR cut[6];
  for (WCHAR& c : cut) c = u'#';
  // With room for 5 units the call returns 5, sets ERROR_INSUFFICIENT_BUFFER, keeps the first 4
  // units with a NUL after them, and never touches cut[5].
  EXPECT_EQ(GetModuleFileNameW(nullptr, cut, 5), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(cut), std::u16string(module, 4));
  EXPECT_EQ(cut[5], u'#');
}

}  // namespace

TEST(FilesTest, MoveFileReplacesOnlyWhenAskedAndCopiesAcrossFileSystems) {
  TempFolder temp;
  std::ofstream(temp.posix() + "/新 a.txt") << "new";
  std::ofstream(temp.posix() + "/old.txt") << "old";
  // Without MOVEFILE_REPLACE_EXISTING an existing target is kept and ERROR_ALREADY_EXISTS is
  // reported.
  EXPECT_FALSE(MoveFileExW(temp.windows(u"新 a.txt").c_str(), temp.windows(u"old.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(testsupport::ReadWholeFile(temp.posix() + "/old.txt"), "old");
  EXPECT_TRUE(MoveFileExW(temp.windows(u"新 a.txt").c_str(), temp.windows(u"old.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(testsupport::ReadWholeFile(temp.posix() + "/old.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists(temp.posix() + "/新 a.txt"));

  // Another file system: /dev/shm is a tmpfs of its own where it differs from the temp folder's.
  struct stat tempInfo, shmInfo;
  // The copy cases run only when /dev/shm exists and lies on another device than the temporary
  // folder; otherwise the test ends here.
  if (stat("/dev/shm", &shmInfo) != 0 || stat(temp.posix().c_str(), &tempInfo) != 0 ||
      shmInfo.st_dev == tempInfo.st_dev)
    return;
  char pattern[] = "/dev/shm/vq-move-XXXXXX";  // runs side by side share /dev/shm
  int made = mkstemp(pattern);
  ASSERT_GE(made, 0);
  close(made);
  std::string other = pattern;
  std::ofstream(other) << "copied";
  // The odd mode shows whether the copy keeps the source's permission bits.
  chmod(other.c_str(), 0750);
  std::u16string target = temp.windows(u"old.txt");
  // Across devices a plain move fails with ERROR_NOT_SAME_DEVICE; only MOVEFILE_COPY_ALLOWED lets
  // it copy and then remove the source.
  EXPECT_FALSE(MoveFileExW(winapi::WindowsPath(other).c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  EXPECT_TRUE(MoveFileExW(winapi::WindowsPath(other).c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(testsupport::ReadWholeFile(temp.posix() + "/old.txt"), "copied");
  EXPECT_FALSE(std::filesystem::exists(other));
  struct stat copied;
  ASSERT_EQ(stat((temp.posix() + "/old.txt").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mode & 0777, 0750u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.posix()),
                          std::filesystem::directory_iterator()),
            1);  // no staging copy left behind
}
