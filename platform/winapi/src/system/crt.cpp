#include "winapi/crt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "mapped_path.h"
#include "regular_file.h"
#include "winapi/text.h"

namespace {

// The open(2) flags and stdio mode of a Windows runtime mode: "r", "w" or
// "a", "+" and "x" kept; "b", "t", the hint letters ("N" no inheritance,
// "S"/"R" access pattern, "T"/"D" temporary, "c"/"n" commit) and anything
// from a "," on (the "ccs=" encodings) dropped.
bool PosixMode(std::string_view mode, int& flags, std::string& stdioMode) {
  stdioMode.clear();
  bool update = false, exclusive = false;
  for (char c : mode) {
    if (c == ',') break;
    if (c == 'r' || c == 'w' || c == 'a') {
      if (!stdioMode.empty()) return false;
      stdioMode.push_back(c);
    } else if (c == '+' || c == 'x') {
      if (stdioMode.empty()) return false;
      if (c == '+') stdioMode.push_back(c);
      (c == '+' ? update : exclusive) = true;
    } else if (std::string_view("btNSRTDcn ").find(c) == std::string_view::npos) {
      return false;
    }
  }
  if (stdioMode.empty()) return false;
  switch (stdioMode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    default: flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
  }
  // A new file only: whatever holds the name already, a link too, is left
  // alone and never followed.
  if (exclusive) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  return true;
}

// Only files open, as on Windows, where a name in a folder is a file or a
// folder: a pipe or device at the name (a record file's, say) is refused
// instead of blocking the caller. The NUL device is the one exception.
// Files are opened close-on-exec, as no handle is ever inherited here.
FILE* OpenMapped(const std::string& posix, std::string_view mode) {
  int flags;
  std::string stdioMode;
  if (!PosixMode(mode, flags, stdioMode)) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = posix == "/dev/null" ? open(posix.c_str(), flags | O_CLOEXEC, 0666)
                                : winapi::OpenRegularFile(posix, flags);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, stdioMode.c_str());
  if (!file) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return file;
}

int Access(const std::string& posix, int mode) {
  int posixMode = F_OK;
  if (mode & 2) posixMode |= W_OK;
  if (mode & 4) posixMode |= R_OK;
  return access(posix.c_str(), posixMode);
}

template <typename Map, typename Path, typename Call>
int OnPath(Map map, Path path, Call call) {
  std::string posix;
  if (!map(path, posix, winapi::DeviceUse::kRefuse)) return -1;
  return call(posix.c_str());
}

}  // namespace

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
  std::string posix;
  if (!mode) {
    errno = EINVAL;
    return nullptr;
  }
  if (!winapi::MapCrtPath(path, posix, winapi::DeviceUse::kOpen)) return nullptr;
  return OpenMapped(posix, winapi::ToUtf8(mode));
}

errno_t _wfopen_s(FILE** file, const WCHAR* path, const WCHAR* mode) {
  if (!file) return EINVAL;
  *file = _wfopen(path, mode);
  return *file ? 0 : errno;
}

errno_t fopen_s(FILE** file, const char* path, const char* mode) {
  if (!file) return EINVAL;
  *file = winapi::crt::fopen(path, mode);
  return *file ? 0 : errno;
}

errno_t _wsopen_s(int* fd, const WCHAR* path, int openFlags, int, int permissions) {
  if (!fd) return EINVAL;
  *fd = -1;
  std::string posix;
  if (!winapi::MapCrtPath(path, posix)) return errno;
  int flags = (openFlags & _O_RDWR) ? O_RDWR : (openFlags & _O_WRONLY) ? O_WRONLY : O_RDONLY;
  if (openFlags & _O_APPEND) flags |= O_APPEND;
  if (openFlags & _O_CREAT) flags |= O_CREAT;
  if (openFlags & _O_TRUNC) flags |= O_TRUNC;
  if (openFlags & _O_EXCL) flags |= O_EXCL;
  mode_t mode = ((permissions & _S_IREAD) ? S_IRUSR : 0) | ((permissions & _S_IWRITE) ? S_IWUSR : 0);
  *fd = winapi::OpenRegularFile(posix, flags, mode);
  return *fd < 0 ? errno : 0;
}

int _write(int fd, const void* buffer, unsigned int count) {
  const char* bytes = static_cast<const char*>(buffer);
  unsigned int done = 0;
  while (done < count) {
    ssize_t written = write(fd, bytes + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return -1;
    done += static_cast<unsigned int>(written);
  }
  return static_cast<int>(done);
}

int _close(int fd) { return close(fd); }

int _fileno(FILE* file) { return fileno(file); }

FILE* _fdopen(int fd, const char* mode) {
  if (!mode) {
    errno = EINVAL;
    return nullptr;
  }
  return fdopen(fd, mode);  // glibc passes over "b" and "t"
}

int _fstat(int fd, struct _stat* status) {
  struct stat info;
  if (!status) {
    errno = EINVAL;
    return -1;
  }
  if (fstat(fd, &info) != 0) return -1;
  status->st_mode = static_cast<unsigned short>(info.st_mode);
  return 0;
}

int _access(const char* path, int mode) {
  return OnPath(winapi::MapAnsiPathArgument, path, [mode](const char* p) { return Access(p, mode); });
}
int _waccess(const WCHAR* path, int mode) {
  return OnPath(winapi::MapCrtPath, path, [mode](const char* p) { return Access(p, mode); });
}
int _mkdir(const char* path) {
  return OnPath(winapi::MapAnsiPathArgument, path, [](const char* p) { return mkdir(p, 0777); });
}
int _wmkdir(const WCHAR* path) {
  return OnPath(winapi::MapCrtPath, path, [](const char* p) { return mkdir(p, 0777); });
}
int _rmdir(const char* path) { return OnPath(winapi::MapAnsiPathArgument, path, rmdir); }
int _wrmdir(const WCHAR* path) { return OnPath(winapi::MapCrtPath, path, rmdir); }
// remove deletes files only, as on Windows: unlink, never rmdir.
int _wremove(const WCHAR* path) { return OnPath(winapi::MapCrtPath, path, unlink); }
int _unlink(const char* path) { return OnPath(winapi::MapAnsiPathArgument, path, unlink); }
int _wunlink(const WCHAR* path) { return OnPath(winapi::MapCrtPath, path, unlink); }

namespace winapi::crt {

FILE* fopen(const char* path, const char* mode) {
  std::string posix;
  if (!mode) {
    errno = EINVAL;
    return nullptr;
  }
  if (!MapAnsiPathArgument(path, posix, DeviceUse::kOpen)) return nullptr;
  return OpenMapped(posix, mode);
}

int remove(const char* path) { return OnPath(MapAnsiPathArgument, path, unlink); }

}  // namespace winapi::crt
