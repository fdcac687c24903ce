#include "winapi/toolhelp.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_object.h"
#include "process_object.h"
#include "winapi/errors.h"
#include "winapi/text.h"

namespace winapi {
namespace {

// The kernel keeps at most 15 bytes of a process name.
const size_t kKernelNameLength = 15;

class ProcessSnapshot : public KernelObject {
 public:
  std::vector<PROCESSENTRY32W> entries;
  size_t next = 0;
};

// What a /proc file holds; for a process that ends meanwhile, what was read
// until then (the kernel answers the next read with an error).
std::string ReadWhole(const std::string& path) {
  std::string data;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return data;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return data;
}

// The name the process was started under: the kernel's name, or, when
// that may have been cut, the file name of argv[0] that it begins.
std::string StartedName(const std::string& procDir, const std::string& kernelName) {
  if (kernelName.size() < kKernelNameLength) return kernelName;
  std::string cmdline = ReadWhole(procDir + "/cmdline");
  std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
  std::string base = argv0.substr(argv0.find_last_of("/\\") + 1);
  return base.compare(0, kernelName.size(), kernelName) == 0 ? base : kernelName;
}

// One process from /proc/<pid>/stat; false for a zombie or a process that
// ended meanwhile.
bool ReadEntry(pid_t pid, PROCESSENTRY32W& entry) {
  std::string dir = "/proc/" + std::to_string(pid);
  std::string stat = ReadWhole(dir + "/stat");
  size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  std::istringstream fields(stat.substr(close + 1));
  char state = 0;
  long parent = 0, threads = 0, skip = 0;
  fields >> state >> parent;
  for (int i = 0; i < 15; ++i) fields >> skip;  // fields 6 to 19
  fields >> threads;
  if (!fields || state == 'Z' || state == 'X') return false;
  std::u16string name = FromUtf8(StartedName(dir, stat.substr(open + 1, close - open - 1)));
  if (name.size() >= MAX_PATH) name.resize(MAX_PATH - 1);
  std::memset(&entry, 0, sizeof entry);
  entry.dwSize = sizeof entry;
  entry.th32ProcessID = static_cast<DWORD>(pid);
  entry.th32ParentProcessID = static_cast<DWORD>(parent);
  entry.cntThreads = static_cast<DWORD>(threads);
  entry.pcPriClassBase = 8;
  std::memcpy(entry.szExeFile, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return true;
}

BOOL NextEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first) {
  auto list = LookupHandleAs<ProcessSnapshot>(snapshot);
  if (!list) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (first) list->next = 0;
  if (list->next >= list->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *entry = list->entries[list->next++];
  return TRUE;
}

}  // namespace
}  // namespace winapi

using namespace winapi;

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  ReapDetachedChildren();
  DIR* proc = opendir("/proc");
  if (!proc) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto snapshot = std::make_shared<ProcessSnapshot>();
  uid_t user = getuid();
  while (dirent* item = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(item->d_name, &end, 10);
    if (pid <= 0 || *end) continue;
    struct stat owner;
    if (stat(("/proc/" + std::string(item->d_name)).c_str(), &owner) != 0 || owner.st_uid != user)
      continue;
    PROCESSENTRY32W entry;
    if (ReadEntry(static_cast<pid_t>(pid), entry)) snapshot->entries.push_back(entry);
  }
  closedir(proc);
  return RegisterHandle(std::move(snapshot));
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
  return NextEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
  return NextEntry(snapshot, entry, false);
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  pid_t pid = static_cast<pid_t>(processId);
  if (pid <= 0 || static_cast<DWORD>(pid) != processId) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (kill(pid, 0) != 0) {
    SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto process = std::make_shared<ProcessObject>(pid, false);
  process->WaitFd();  // pins the process now, before its id could be reused
  return RegisterHandle(std::move(process));
}

BOOL TerminateProcess(HANDLE handle, UINT) {
  auto process = LookupHandleAs<ProcessObject>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Through the pidfd where there is one, so a reused process id is safe.
  int pidFd = process->WaitFd();
  bool sent = pidFd >= 0 ? syscall(SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0) == 0
                         : kill(process->pid(), SIGKILL) == 0;
  if (!sent) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
