/*
 * Starts programs by fork and exec and tracks them as kernel objects. CreateProcessW splits the
 * command line, resolves the program file and fills a StartRequest. StartProgram forks; the child
 * sets up its streams and directory in ExecChild and then execs, and a close-on-exec pipe carries
 * back the errno of a failed chdir or exec. A ProcessObject reports the end through Poll,
 * WaitForExit or its pidfd. A child whose last handle goes before it ends is queued in g_detached
 * and reaped by the next StartProgram.
 */
#include "winapi/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "command_line_handover.h"
#include "process_environment.h"
#include "process_object.h"
#include "spawn.h"
#include "winapi/cmdline.h"
#include "winapi/errors.h"
#include "winapi/paths.h"
#include "winapi/text.h"

namespace winapi {
namespace {

std::mutex g_detachedMutex;
std::set<pid_t> g_detached;

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A signal death maps to 128 plus the signal number, so SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

std::vector<std::string> EnvironmentFromBlock(const void* block, bool unicode) {
  std::vector<std::string> env;
  if (unicode) {
    const char16_t* p = static_cast<const char16_t*>(block);
    // The block holds NUL-terminated entries ended by an empty one; ANSI entries go through
    // FromAnsi, so every entry comes out as UTF-8.
    while (*p) {
      size_t n = WideLength(p);
      env.push_back(ToUtf8(std::u16string_view(p, n)));
      p += n + 1;
    }
  } else {
    const char* p = static_cast<const char*>(block);
    while (*p) {
      size_t n = std::strlen(p);
      env.push_back(ToUtf8(FromAnsi(std::string_view(p, n))));
      p += n + 1;
    }
  }
  return env;
}

// The pointers point into texts, which must outlive their use and stay unchanged; the trailing
// null ends the array as execve expects.
std::vector<char*> PointerArray(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(const char* program, char* const* argv, char* const* envp,
                            const char* directory, bool quiet, int outputFd, int errorPipe) {
  sigset_t none;
  sigemptyset(&none);
  // Blocked signals survive fork and exec, and so does an ignored SIGPIPE, so both are reset
  // before the new program starts.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    // Standard input is always /dev/null. With quiet or an output descriptor, standard error goes
    // to /dev/null too; otherwise the child keeps our standard output and error.
    if (quiet || outputFd >= 0) {
      dup2(outputFd >= 0 ? outputFd : null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
  }
  if (directory && chdir(directory) != 0) {
    int err = errno;
    (void)!write(errorPipe, &err, sizeof err);
    _exit(127);
  }
  // No handle is inherited: close everything but the standard streams and
  // the pipe that reports a failed exec.
  syscall(SYS_close_range, 3u, static_cast<unsigned>(errorPipe - 1), 0u);
  syscall(SYS_close_range, static_cast<unsigned>(errorPipe + 1), ~0u, 0u);
  // The error pipe is close-on-exec, so a successful exec closes it and the parent reads end of
  // file.
  execve(program, argv, envp);
  int err = errno;
  (void)!write(errorPipe, &err, sizeof err);
  _exit(127);
}

class ThreadPlaceholder : public KernelObject {};

}  // namespace

std::string NativeArgument(const std::u16string& arg) {
  if (IsMappedDrivePath(arg)) return PosixPath(arg);
  size_t eq = arg.find(u'=');
  // Only the text after the first "=" is checked, so "--out=Z:\tmp\a" gives "--out=/tmp/a", while
  // "C:\x" goes over unchanged in UTF-8.
  if (eq != std::u16string::npos && IsMappedDrivePath(std::u16string_view(arg).substr(eq + 1)))
    return ToUtf8(arg.substr(0, eq + 1)) + PosixPath(std::u16string_view(arg).substr(eq + 1));
  return ToUtf8(arg);
}

std::string NativeParameter(const SplitArgument& arg) {
  std::string native = NativeArgument(arg.text);
  if (arg.startsQuoted && !native.empty() && native[0] == '-') native = "./" + native;
  return native;
}

std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The bound lets the empty element after a trailing ":" be tried: "/bin:" tries /bin/name, then
  // ./name.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start);
    candidate = (candidate.empty() ? "." : candidate) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return name;
}

pid_t StartProgram(const StartRequest& request, int& error) {
  // Detached children are reaped before each start, so their zombies do not build up.
  ReapDetachedChildren();
  // Copied because execve takes non-const char pointers; args and envTexts live until after fork.
  std::vector<std::string> args = request.args;
  std::vector<char*> argv = PointerArray(args);
  std::vector<std::string> envTexts = EnvironmentForChild(
      request.environment ? *request.environment : EnvironmentEntries(), request.commandLine);
  std::vector<char*> envp = PointerArray(envTexts);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    error = errno;
    return -1;
  }
  pid_t pid = fork();
  if (pid < 0) {
    error = errno;
    close(errorPipe[0]);
    close(errorPipe[1]);
    return -1;
  }
  if (pid == 0) {
    close(errorPipe[0]);
    ExecChild(request.program.c_str(), argv.data(), envp.data(),
              request.directory.empty() ? nullptr : request.directory.c_str(), request.quiet,
              request.outputFd, errorPipe[1]);
  }
  // The write end is closed here so that read returns end of file once the child's copy closes at
  // exec or exit.
  close(errorPipe[1]);
  int childError = 0;
  ssize_t got;
  do {
    got = read(errorPipe[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  close(errorPipe[0]);
  // A whole errno means chdir or exec failed; the child has exited with 127 and is reaped here, so
  // no zombie remains. End of file means the exec succeeded.
  if (got == static_cast<ssize_t>(sizeof childError)) {
    int status;
    waitpid(pid, &status, 0);
    error = childError;
    return -1;
  }
  error = 0;
  return pid;
}

ProcessObject::~ProcessObject() {
  if (pidFd_ >= 0) close(pidFd_);
  if (!isChild_ || exited_) return;
  // A child that is still running goes to g_detached for ReapDetachedChildren, as no handle
  // remains to wait on it.
  if (!Poll()) {
    std::lock_guard<std::mutex> lock(g_detachedMutex);
    g_detached.insert(pid_);
  }
}

bool ProcessObject::Poll() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (exited_) return true;
  if (!isChild_) {
    // A process that is not ours may be an unreaped zombie: ended all the same.
    OpenPidFdLocked();
    pollfd ended{pidFd_, POLLIN, 0};
    exited_ = pidFd_ >= 0 ? poll(&ended, 1, 0) > 0 : kill(pid_, 0) != 0 && errno == ESRCH;
    return exited_;
  }
  int status = 0;
  pid_t rc = waitpid(pid_, &status, WNOHANG);
  if (rc == pid_) {
    exited_ = true;
    exitCode_ = DecodeStatus(status);
  } else if (rc < 0 && errno == ECHILD) {
    // It counts as ended, with the exit code left at 0.
    exited_ = true;  // reaped elsewhere
  }
  return exited_;
}

void ProcessObject::OpenPidFdLocked() {
  // Needs mutex_ held; a failed open leaves -1, and the open is tried again on the next call.
  if (pidFd_ < 0) pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

int ProcessObject::WaitFd() {
  std::lock_guard<std::mutex> lock(mutex_);
  OpenPidFdLocked();
  return pidFd_;
}

bool ProcessObject::WaitForExit() {
  if (!isChild_) return false;
  // mutex_ stays held through the blocking waitpid, so Poll and WaitFd on other threads wait until
  // it returns.
  std::lock_guard<std::mutex> lock(mutex_);
  if (exited_) return true;
  int status = 0;
  pid_t rc;
  do {
    rc = waitpid(pid_, &status, 0);
  } while (rc < 0 && errno == EINTR);
  exited_ = true;
  if (rc == pid_) exitCode_ = DecodeStatus(status);
  return true;
}

void ReapDetachedChildren() {
  std::lock_guard<std::mutex> lock(g_detachedMutex);
  for (auto it = g_detached.begin(); it != g_detached.end();) {
    int status = 0;
    pid_t rc = waitpid(*it, &status, WNOHANG);
    if (rc == *it || (rc < 0 && errno == ECHILD))
      it = g_detached.erase(it);
    else
      ++it;
  }
}

}  // namespace winapi

void GetStartupInfoW(LPSTARTUPINFOW startupInfo) {
  if (!startupInfo) return;
  std::memset(startupInfo, 0, sizeof(STARTUPINFOW));
  startupInfo->cb = sizeof(STARTUPINFOW);
  startupInfo->wShowWindow = SW_SHOWNORMAL;
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL /*inheritHandles*/, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
  using namespace winapi;
  if ((!applicationName && !commandLine) || !startupInfo || !processInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::u16string> words =
      commandLine ? SplitCommandLine(commandLine) : std::vector<std::u16string>();
  std::string program;
  if (applicationName) {
    if (!ToPosixPath(applicationName, program) || program.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
  } else {
    if (words.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Without an application name the first word names the program, which is looked up on PATH
    // after path conversion.
    program = FindOnPath(PosixPath(words[0]));
  }
  // With an application name and no words, argv[0] becomes that name.
  if (words.empty()) words.push_back(applicationName);

  StartRequest request;
  request.program = program;
  request.commandLine = commandLine ? std::u16string(commandLine)
                                    : u"\"" + std::u16string(applicationName) + u"\"";
  request.args.push_back(ToUtf8(words[0]));
  // argv[0] goes over as plain UTF-8; later words may have mapped-drive paths converted.
  for (size_t i = 1; i < words.size(); ++i) request.args.push_back(NativeArgument(words[i]));
  std::vector<std::string> envTexts;
  if (environment) {
    envTexts = EnvironmentFromBlock(environment, creationFlags & CREATE_UNICODE_ENVIRONMENT);
    // envTexts must outlive StartProgram, because the request points at it.
    request.environment = &envTexts;
  }
  if (currentDirectory && !ToPosixPath(currentDirectory, request.directory)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  request.quiet = (creationFlags & (CREATE_NO_WINDOW | DETACHED_PROCESS)) != 0;
  int error = 0;
  pid_t pid = StartProgram(request, error);
  if (pid < 0) {
    SetLastError(ErrorFromErrno(error));
    return FALSE;
  }

  // The caller owns both handles and releases them with CloseHandle; if hProcess is closed before
  // the child ends, ReapDetachedChildren reaps it.
  processInformation->hProcess = RegisterHandle(std::make_shared<ProcessObject>(pid, true));
  processInformation->hThread = RegisterHandle(std::make_shared<ThreadPlaceholder>());
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
