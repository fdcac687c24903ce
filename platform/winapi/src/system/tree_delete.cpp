#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "mapped_path.h"
#include "winapi/errors.h"
#include "winapi/shell.h"
#include "winapi/text.h"

namespace winapi {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in the open folder, without "." and "..".
std::vector<std::string> NamesIn(int folderFd) {
  std::vector<std::string> names;
  int listFd = dup(folderFd);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) close(listFd);
    return names;
  }
  while (dirent* item = readdir(dir)) {
    std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  return names;
}

// Removes the entry `name` of the folder parentFd; a folder with everything
// in it. Nothing is followed: a link is removed as a link. One folder is
// open at a time and names are taken relative to it, so neither the depth
// nor the length of the paths below limits the walk; going back up checks
// that the folder above is still the one that was left. 0 when all of it is
// gone, else the error of what stays.
DWORD RemoveEntry(int parentFd, const std::string& name) {
  struct Level {
    std::string name;
    dev_t device;
    ino_t inode;
    std::vector<std::string> names;
    size_t next = 0;
  };
  DWORD error = ERROR_SUCCESS;
  auto note = [&error](int err) {
    if (err != ENOENT && error == ERROR_SUCCESS) error = ErrorFromErrno(err);
  };
  auto removeNonFolder = [&](int folderFd, const std::string& entry) {
    if (unlinkat(folderFd, entry.c_str(), 0) != 0) note(errno);
  };

  std::vector<Level> levels;
  // Opens entry below folderFd as the next level; false when it is no folder.
  auto descend = [&](int folderFd, const std::string& entry, int& openedFd) {
    openedFd = openat(folderFd, entry.c_str(), kFolderFlags);
    struct stat info;
    if (openedFd < 0 || fstat(openedFd, &info) != 0) {
      int err = errno;
      if (openedFd >= 0) close(openedFd);
      if (err == ENOTDIR || err == ELOOP) {
        removeNonFolder(folderFd, entry);  // a file, a link or another non-folder
      } else {
        note(err);
      }
      return false;
    }
    levels.push_back({entry, info.st_dev, info.st_ino, NamesIn(openedFd)});
    return true;
  };

  int fd = -1;
  if (!descend(parentFd, name, fd)) return error;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.names.size()) {
      std::string entry = level.names[level.next++];  // level moves when a level is added
      int child;
      if (descend(fd, entry, child)) {
        close(fd);
        fd = child;
      }
      continue;
    }
    std::string done = level.name;
    levels.pop_back();
    int above = levels.empty() ? dup(parentFd) : openat(fd, "..", kFolderFlags);
    close(fd);
    fd = above;
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 ||
        (!levels.empty() &&
         (info.st_dev != levels.back().device || info.st_ino != levels.back().inode))) {
      // The tree was moved while being removed: stop rather than guess.
      if (fd >= 0) close(fd);
      return error == ERROR_SUCCESS ? ERROR_ACCESS_DENIED : error;
    }
    if (unlinkat(fd, done.c_str(), AT_REMOVEDIR) != 0) note(errno);
  }
  close(fd);
  return error;
}

DWORD DeletePath(LPCWSTR path) {
  std::string posix;
  if (!MapPathArgument(path, posix)) return GetLastError();
  while (posix.size() > 1 && posix.back() == '/') posix.pop_back();
  size_t slash = posix.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : posix.substr(0, slash);
  std::string name = slash == std::string::npos ? posix : posix.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return ERROR_ACCESS_DENIED;
  int folderFd = open(folder.c_str(), kFolderFlags & ~O_NOFOLLOW);
  if (folderFd < 0) return ERROR_PATH_NOT_FOUND;
  struct stat info;
  DWORD error = fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0
                    ? ERROR_FILE_NOT_FOUND
                    : RemoveEntry(folderFd, name);
  close(folderFd);
  return error;
}

}  // namespace
}  // namespace winapi

int SHFileOperationW(LPSHFILEOPSTRUCTW operation) {
  if (!operation) return ERROR_INVALID_PARAMETER;
  operation->fAnyOperationsAborted = FALSE;
  if (operation->wFunc != FO_DELETE || !operation->pFrom) return ERROR_INVALID_PARAMETER;
  DWORD result = ERROR_SUCCESS;
  for (LPCWSTR path = operation->pFrom; *path; path += winapi::WideLength(path) + 1) {
    DWORD error = winapi::DeletePath(path);
    if (result == ERROR_SUCCESS) result = error;
  }
  return static_cast<int>(result);
}
