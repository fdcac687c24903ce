/*
 * Implements MoveFileExW. It tries a rename first. When source and target sit on different
 * filesystems and the caller allows copying, it copies into a staging file beside the target,
 * renames that into place and deletes the source. Write-through flushes the source before the move
 * and the target's folder after it.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "mapped_path.h"
#include "winapi/errors.h"
#include "winapi/files.h"

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Copies a file to a hidden name beside the target and renames it into
// place, so the target is never seen half written. 0 or an errno value.
int CopyIntoPlace(const std::string& source, const std::string& target, bool replace) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat info;
  if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder source comes back as EXDEV, since only regular files are copied.
    int err = S_ISDIR(info.st_mode) ? EXDEV : errno;
    close(in);
    return err;
  }
  size_t slash = target.rfind('/');
  // The staging file sits beside the target, so the final rename stays on one filesystem:
  // "/d/f.txt" with pid 42 stages as "/d/.~move.42.f.txt". A target without a slash stages in the
  // current folder.
  std::string staging = target.substr(0, slash + 1) + ".~move." + std::to_string(getpid()) + "." +
                        target.substr(slash + 1);
  // The copy keeps the source's permission bits.
  int out = open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    close(in);
    return err;
  }
  int err = 0;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || (got > 0 && !WriteAll(out, buffer, static_cast<size_t>(got)))) err = errno;
    if (got <= 0 || err) break;
  }
  if (!err && fsync(out) != 0) err = errno;
  close(in);
  if (close(out) != 0 && !err) err = errno;
  // RENAME_NOREPLACE applies unless the caller asked to replace, matching the direct rename in
  // MoveFileExW.
  if (!err && renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(),
                        replace ? 0 : RENAME_NOREPLACE) != 0)
    err = errno;
  // On any failure the staging file is removed and the source stays.
  if (err) {
    unlink(staging.c_str());
    return err;
  }
  // The source is deleted only after the target is in place.
  unlink(source.c_str());
  return 0;
}

bool SyncPath(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/", and "/d/a" gives "/d".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags) {
  std::string source, target;
  if (!winapi::MapPathArgument(existingPath, source) || !winapi::MapPathArgument(newPath, target))
    return FALSE;
  bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  bool writeThrough = flags & MOVEFILE_WRITE_THROUGH;
  if (writeThrough) SyncPath(source, O_RDONLY);
  int err = 0;
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), replace ? 0 : RENAME_NOREPLACE) != 0)
    err = errno;
  // Copying is tried only for EXDEV with MOVEFILE_COPY_ALLOWED; any other rename error is returned
  // as it is.
  if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) err = CopyIntoPlace(source, target, replace);
  if (err) {
    SetLastError(winapi::ErrorFromErrno(err));
    return FALSE;
  }
  if (writeThrough) SyncPath(FolderOf(target), O_RDONLY | O_DIRECTORY);
  return TRUE;
}
