/*
 * Walks the folder tree below a descriptor. It removes every entry that IsStaleTemporaryName
 * accepts and descends only into real folders, which it opens with O_NOFOLLOW.
 */
#include "StaleTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FolderWriter.h"

namespace unzorb {
namespace {

void Sweep(int folderFd) {
  // fdopendir takes over folderFd, so closedir closes it; if fdopendir fails, the descriptor is
  // closed here instead.
  DIR* folder = fdopendir(folderFd);
  if (!folder) {
    close(folderFd);
    return;
  }
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (IsStaleTemporaryName(name)) {
      unlinkat(dirfd(folder), name.c_str(), 0);
      continue;
    }
    bool isFolder = entry->d_type == DT_DIR;
    // Some file systems report no type; fstatat without following tells a folder apart from a link
    // to one.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status;
      isFolder = fstatat(dirfd(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISDIR(status.st_mode);
    }
    if (!isFolder) continue;
    int child =
        openat(dirfd(folder), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child >= 0) Sweep(child);
  }
  closedir(folder);
}

}  // namespace

void RemoveStaleTemporaries(int folderFd) {
  // Sweep closes what it is given, so the caller's descriptor stays open.
  int fd = dup(folderFd);
  if (fd >= 0) Sweep(fd);
}

}  // namespace unzorb
