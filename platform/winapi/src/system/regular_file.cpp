#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace winapi {

int OpenRegularFile(const std::string& posix, int flags, mode_t mode) {
  int fd = open(posix.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) {
    // A pipe without a reader refuses a writer that does not wait; a
    // folder refuses a writer.
    if (errno == ENXIO || errno == EISDIR) errno = EACCES;
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

}  // namespace winapi
