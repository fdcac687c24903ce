/*
 * Sets up two conditions in which writes fail, and undoes each in the destructor. ReadOnlyFolder
 * records the folder's permission bits, then sets the immutable flag when running as root, or
 * clears the write bits otherwise. FileSizeLimit ignores SIGXFSZ and lowers the soft file-size
 * limit, keeping the previous handler and limit to put back.
 */
#include "WriteFailures.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Sets or clears the folder's immutable flag; false when it cannot.
bool SetImmutable(const std::string& folder, bool immutable) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // If reading the flags fails, the && skips the set, so the flags are never written from their
  // zero default.
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) : folder_(folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return;
  mode_ = info.st_mode & 07777;
  // Root ignores permission bits, so only the immutable flag stops it. Other users lose every
  // write bit: 0755 becomes 0555.
  if (geteuid() == 0)
    made_ = immutable_ = SetImmutable(folder, true);
  else
    made_ = chmod(folder.c_str(), mode_ & ~0222) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (immutable_)
    SetImmutable(folder_, false);
  else if (made_)
    chmod(folder_.c_str(), mode_);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previousAction_);
  getrlimit(RLIMIT_FSIZE, &previous_);
  // The hard limit is left as it was, since a process without privilege could not raise it again
  // in the destructor.
  rlimit limit = {bytes, previous_.rlim_max};
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  sigaction(SIGXFSZ, &previousAction_, nullptr);
}

}  // namespace testsupport
