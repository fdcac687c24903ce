// Mutexes. A named one is a file in the user's private folder of named
// objects, and its state lies in open-file-description locks on that file's
// first bytes, which the kernel drops when the last descriptor of the open
// goes, also when the process is killed:
// - every open of the mutex holds a shared lock on kOpenByte, so a new open
//   tells whether the mutex exists somewhere;
// - its owner holds an exclusive lock on kOwnerByte;
// - an open holds kCreateByte exclusively while it looks and joins, so two
//   that start together agree on which one made the mutex.
// The descriptor is closed on exec: a started program never holds a lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "user_folder.h"
#include "waitable.h"
#include "winapi/errors.h"
#include "winapi/sync.h"
#include "winapi/text.h"

namespace winapi {
namespace {

constexpr off_t kOpenByte = 0;
constexpr off_t kOwnerByte = 1;
constexpr off_t kCreateByte = 2;
// Longer encoded names do not make a file name.
constexpr size_t kLongestFileName = 200;

// One byte's lock of the open file description fd: F_RDLCK, F_WRLCK or
// F_UNLCK; `wait` blocks until it is had. False when another holds it.
bool LockByte(int fd, off_t byte, short type, bool wait = false) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int result;
  do {
    result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Another open of the file holds a lock on the byte.
bool OthersLock(int fd, off_t byte) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

class MutexObject : public Waitable {
 public:
  // fd: the named mutex's open file, -1 for a mutex of this process alone.
  explicit MutexObject(int fd) : fd_(fd) {}
  ~MutexObject() override {
    if (fd_ >= 0) close(fd_);
  }
  MutexObject(const MutexObject&) = delete;
  MutexObject& operator=(const MutexObject&) = delete;

  // The other processes' locks have no descriptor to watch.
  int WaitFd() override { return -1; }
  bool TryTake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    const DWORD self = GetCurrentThreadId();
    if (count_ > 0) {
      if (owner_ != self) return false;
      ++count_;
      return true;
    }
    if (fd_ >= 0 && !LockByte(fd_, kOwnerByte, F_WRLCK)) return false;
    owner_ = self;
    count_ = 1;
    return true;
  }
  bool Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0 || owner_ != GetCurrentThreadId()) return false;
    if (--count_ == 0 && fd_ >= 0) LockByte(fd_, kOwnerByte, F_UNLCK);
    return true;
  }

 private:
  const int fd_;
  std::mutex mutex_;
  DWORD owner_ = 0;
  unsigned count_ = 0;
};

// The named mutexes this process holds handles to, so that a second open
// of a name in the process shares the first one's ownership.
std::mutex g_namedLock;
std::map<std::u16string, std::weak_ptr<MutexObject>> g_named;

// The name as a file name: letters, digits, ".", "-" and "_" as they are,
// every other byte of its UTF-8 form as "%XX".
std::string FileNameOf(std::u16string_view name) {
  static const char digits[] = "0123456789ABCDEF";
  std::string file;
  for (unsigned char c : ToUtf8(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-' || c == '_') {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += digits[c >> 4];
      file += digits[c & 15];
    }
  }
  return file;
}

const std::string& NamedObjectFolder() {
  static const std::string folder = UserPrivateFolder("velquin-objects", "Named objects");
  return folder;
}

// The named mutex's file, opened; -1 with the last error set when it cannot
// be had or what lies at its name is no file of this user's.
int OpenMutexFile(std::u16string_view name) {
  const std::string fileName = FileNameOf(name);
  if (fileName.empty() || fileName.size() > kLongestFileName) {
    SetLastError(fileName.empty() ? ERROR_INVALID_NAME : ERROR_FILENAME_EXCED_RANGE);
    return -1;
  }
  if (NamedObjectFolder().empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  const std::string path = NamedObjectFolder() + "/" + fileName + ".mutex";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    SetLastError(errno == ELOOP ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  return fd;
}

// Opens the named mutex, or makes it; `existed` tells which.
std::shared_ptr<MutexObject> OpenNamedMutex(std::u16string_view name, bool initialOwner,
                                            bool& existed) {
  int fd = OpenMutexFile(name);
  if (fd < 0) return nullptr;
  LockByte(fd, kCreateByte, F_WRLCK, true);
  existed = OthersLock(fd, kOpenByte);
  if (!LockByte(fd, kOpenByte, F_RDLCK)) {
    SetLastError(ErrorFromErrno(errno));
    close(fd);
    return nullptr;
  }
  auto mutex = std::make_shared<MutexObject>(fd);
  if (!existed && initialOwner) mutex->TryTake();
  LockByte(fd, kCreateByte, F_UNLCK);
  return mutex;
}

}  // namespace
}  // namespace winapi

using namespace winapi;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::shared_ptr<MutexObject> mutex;
  bool existed = false;
  if (!name) {
    mutex = std::make_shared<MutexObject>(-1);
    if (initialOwner) mutex->TryTake();
  } else {
    std::lock_guard<std::mutex> lock(g_namedLock);
    std::weak_ptr<MutexObject>& known = g_named[name];
    mutex = known.lock();
    existed = mutex != nullptr;
    if (!mutex) {
      mutex = OpenNamedMutex(name, initialOwner, existed);
      if (!mutex) {
        g_named.erase(name);
        return nullptr;
      }
      known = mutex;
    }
  }
  HANDLE handle = RegisterHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = LookupHandleAs<MutexObject>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mutex->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
