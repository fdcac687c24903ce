/*
 * Implements the FindFirstFileW family. FindFirstFileW builds the full list of matching entries up
 * front in a FindList, returns the first entry and registers the list as a handle. FindNextFileW
 * then hands out later entries by index, and FindClose releases the list. A pattern without
 * wildcards names one entry, read through lstat. Wildcards are allowed only in the last part and
 * matched with ASCII-only case folding.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel_object.h"
#include "mapped_path.h"
#include "winapi/errors.h"
#include "winapi/files.h"
#include "winapi/text.h"

namespace winapi {
namespace {

// The entries are fixed once FindFirstFileW returns; next is the index of the next entry to hand
// out and starts at 1.
class FindList : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// Only ASCII letters fold; other characters must match exactly.
char16_t FoldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

// Windows wildcard matching: "*" any run, "?" any one character.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // On a mismatch after a '*', the star absorbs one more name character and matching resumes. For
  // "*.txt" against "a.b.txt", the star first takes "a", then "a.b" once ".b" fails against ".t",
  // and the rest matches.
  size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool HasWildcard(std::u16string_view text) { return text.find_first_of(u"*?") != std::u16string_view::npos; }

// The entry itself, not what a link leads to: a link is a reparse point and
// never a folder, so a walk through the listing cannot leave the tree.
DWORD AttributesOf(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

FILETIME FileTimeOf(const timespec& time) {
  // 100-nanosecond steps since 1601-01-01.
  uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + 11644473600ull) * 10000000ull +
                   static_cast<uint64_t>(time.tv_nsec) / 100;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool MakeEntry(const std::string& posixPath, const std::u16string& name, WIN32_FIND_DATAW& data) {
  // The name plus its NUL must fit in cFileName's MAX_PATH characters.
  if (name.size() >= MAX_PATH) return false;
  struct stat info;
  if (lstat(posixPath.c_str(), &info) != 0) return false;
  // Zeroing leaves the alternate name and the other fields not set below empty.
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = AttributesOf(info);
  data.ftCreationTime = FileTimeOf(info.st_ctim);
  data.ftLastAccessTime = FileTimeOf(info.st_atim);
  data.ftLastWriteTime = FileTimeOf(info.st_mtim);
  // Only regular files report a size; folders and links report 0.
  if (S_ISREG(info.st_mode)) {
    data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(info.st_size) >> 32);
    data.nFileSizeLow = static_cast<DWORD>(info.st_size);
  }
  std::memcpy(data.cFileName, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return true;
}

// Lists a folder's entries matching a wildcard pattern; "." and ".." first.
DWORD ListFolder(const std::string& folder, std::u16string_view pattern,
                 std::vector<WIN32_FIND_DATAW>& entries) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
  // "*" and "*.*" take every entry, including names without a dot, which Matches would refuse for
  // "*.*".
  bool everything = pattern == u"*" || pattern == u"*.*";
  std::vector<WIN32_FIND_DATAW> dots;
  while (dirent* item = readdir(dir)) {
    std::u16string name = FromUtf8(item->d_name);
    bool isDots = name == u"." || name == u"..";
    if (isDots && folder == "/") continue;  // a drive root has none
    if (!everything && !Matches(pattern, name)) continue;
    WIN32_FIND_DATAW data;
    // An entry that vanished between readdir and lstat, or whose name is too long, is dropped.
    if (MakeEntry(folder + "/" + item->d_name, name, data)) (isDots ? dots : entries).push_back(data);
  }
  closedir(dir);
  // "." and ".." are moved to the front whatever order readdir gave.
  entries.insert(entries.begin(), dots.begin(), dots.end());
  return entries.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

DWORD FindEntries(LPCWSTR pattern, std::vector<WIN32_FIND_DATAW>& entries) {
  std::string posix;
  // A failed mapping returns whatever last error MapPathArgument left.
  if (!MapPathArgument(pattern, posix)) return GetLastError();
  std::u16string_view text(pattern);
  size_t split = text.find_last_of(u"\\/");
  std::u16string_view folderPart = split == std::u16string_view::npos ? u"" : text.substr(0, split);
  std::u16string_view namePart = split == std::u16string_view::npos ? text : text.substr(split + 1);
  // A wildcard in a folder part gives ERROR_INVALID_NAME, as only the last part is listed.
  if (HasWildcard(folderPart)) return ERROR_INVALID_NAME;
  // A pattern ending in a separator names no entry.
  if (namePart.empty()) return ERROR_FILE_NOT_FOUND;
  size_t posixSplit = posix.rfind('/');
  // The folder is taken from the mapped POSIX path, while the name part keeps the caller's
  // spelling.
  std::string folder = posixSplit == std::string::npos ? "." : posixSplit == 0 ? "/" : posix.substr(0, posixSplit);
  if (HasWildcard(namePart)) return ListFolder(folder, namePart, entries);
  WIN32_FIND_DATAW data;
  if (!MakeEntry(posix, std::u16string(namePart), data)) {
    struct stat info;
    // A missing entry in an existing folder gives ERROR_FILE_NOT_FOUND; a missing folder gives
    // ERROR_PATH_NOT_FOUND.
    return stat(folder.c_str(), &info) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  entries.push_back(data);
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace winapi

using namespace winapi;

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW findData) {
  if (!findData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto list = std::make_shared<FindList>();
  DWORD error = FindEntries(pattern, list->entries);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  *findData = list->entries[0];
  list->next = 1;
  return RegisterHandle(std::move(list));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
  auto list = LookupHandleAs<FindList>(find);
  if (!list || !findData) {
    // A null findData on a valid handle is a parameter error; a handle that is not a find list is
    // an invalid handle.
    SetLastError(list ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (list->next >= list->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = list->entries[list->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // The type is checked before release, so FindClose never closes a handle of another kind.
  if (!LookupHandleAs<FindList>(find) || !ReleaseHandle(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
