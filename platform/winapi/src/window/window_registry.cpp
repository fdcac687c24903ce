/*
 * Publishes this process's visible top-level windows as one small file each in a per-user folder,
 * and lets the user's other processes find and act on them. SyncRegistryEntry takes a snapshot of
 * a window under the table mutex and writes it through a temporary file and a rename.
 * RemoveRegistryEntry deletes that file. RemoteWindows and FindRemoteWindow read other processes'
 * files and check the recorded process start time, so files left by ended processes are deleted
 * instead of returned. Requests to bring a window forward or post it a message go as fixed-size
 * datagrams to the owning process's socket, where a detached thread, started on the first
 * published window, hands them on; with no folder every public call returns at once.
 */
#include "window_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "user_folder.h"
#include "winapi/debug.h"
#include "winapi/message.h"
#include "winapi/text.h"
#include "window_table.h"

namespace winapi::window {
namespace {

// The first line of every entry; ReadEntry rejects any file whose first line differs.
constexpr char kEntryHeader[] = "velquin-window 1";
// Every datagram must carry this value first; Listen drops any that does not.
constexpr uint32_t kRequestMagic = 0x56514D57;
enum RequestKind : uint32_t { kForeground = 1, kPost = 2 };

// The datagram body, with fixed-width fields so sender and receiver agree on its layout; Listen
// acts only on receives of exactly sizeof(Request) bytes.
struct Request {
  uint32_t magic;
  uint32_t kind;
  // The low half of the target handle; the receiver joins it with its own process id to rebuild
  // the handle.
  uint32_t serial;
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;
};

// A folder only this user can use; empty when none can be had (then the
// registry is off and windows stay private to their process).
const std::string& RegistryFolder() {
  // A function-local static is initialised once, thread-safely, so every later call sees the same
  // folder for the life of the process.
  static const std::string folder = UserPrivateFolder("velquin-windows", "Window registry");
  return folder;
}

std::string EntryPath(uint32_t pid, uint32_t serial) {
  // For example pid 1234 and serial 5 give "<folder>/1234-5.win", the shape RemoteWindows parses
  // back.
  return RegistryFolder() + "/" + std::to_string(pid) + "-" + std::to_string(serial) + ".win";
}

// One socket per process, such as "<folder>/1234.sock", which RemoteWindows' name pattern never
// matches.
std::string SocketPath(uint32_t pid) { return RegistryFolder() + "/" + std::to_string(pid) + ".sock"; }

// The process's start time in clock ticks after boot, which tells a living
// process from a later one that got the same id; 0 when there is none.
unsigned long long StartTime(uint32_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The command name in parentheses may itself hold spaces or ')', so the search starts from the
  // last ')'; the text after ") " begins with field 3.
  size_t end = line.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  // Reads and discards fields 3 through 21 (19 fields), so the next read yields field 22, the
  // start time; a short line leaves start at 0.
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long start = 0;
  fields >> start;
  return start;
}

void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t written = write(fd, data.data() + done, data.size() - done);
    // An interrupted write is retried; any other error or a zero-byte write ends the loop without
    // a report.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

void HandleRequest(const Request& request) {
  // The request names only a serial and the handle is rebuilt with this process's id, so a request
  // can only address this process's windows.
  HWND hwnd = MakeHandle(static_cast<uint32_t>(getpid()), request.serial);
  if (request.kind == kPost) {
    PostMessageW(hwnd, request.message, static_cast<WPARAM>(request.wParam),
                 static_cast<LPARAM>(request.lParam));
    return;
  }
  // Bringing a window forward is queued to the window's own thread, not run on the listener
  // thread; a window already gone is ignored.
  std::shared_ptr<Window> window = Lookup(hwnd);
  if (!window) return;
  PostCallToThread(*window->queue, [hwnd] { return static_cast<LRESULT>(SetForegroundWindow(hwnd)); });
}

void Listen(int fd) {
  for (;;) {
    Request request;
    // Each recv takes one datagram; any error other than EINTR ends the thread, and requests are
    // no longer served after that.
    ssize_t got = recv(fd, &request, sizeof request, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;
    if (got == sizeof request && request.magic == kRequestMagic) HandleRequest(request);
  }
}

// Registered with atexit so a normal exit deletes the socket; ReadEntry also deletes it once the
// process is gone.
void RemoveOwnSocket() { unlink(SocketPath(static_cast<uint32_t>(getpid())).c_str()); }

// Starts taking requests from other processes, once per process.
void StartListener() {
  static std::once_flag once;
  // call_once counts a normal return as done, failed or not, so a failed setup is not retried by
  // later calls.
  std::call_once(once, [] {
    std::string path = SocketPath(static_cast<uint32_t>(getpid()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit in sun_path; a longer path means no listener.
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // bind fails on an existing file, so any leftover at this path is deleted first.
    unlink(path.c_str());  // left by an ended process that had our id
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return;
    }
    std::atexit(RemoveOwnSocket);
    // The detached thread blocks in recv for the rest of the process and keeps the descriptor
    // open.
    std::thread(Listen, fd).detach();
  });
}

bool SendRequest(uint32_t pid, const Request& request) {
  std::string path = SocketPath(pid);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Same length rule as StartListener, because the receiver could not have bound a longer path.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A fresh unbound socket per request; true means only that the whole datagram was handed to the
  // kernel, not that the receiver acted on it. sendto fails when nothing is bound at the path.
  ssize_t sent = sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&address),
                        sizeof address);
  close(fd);
  return sent == sizeof request;
}

// Reads one entry; an entry of an ended process is removed.
std::optional<RemoteWindow> ReadEntry(uint32_t pid, uint32_t serial) {
  std::string path = EntryPath(pid, serial);
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string header, start, thread, className;
  // Layout: header, start time, thread id and class name, one per line; the title is everything
  // after, so it may contain newlines.
  if (!std::getline(file, header) || header != kEntryHeader || !std::getline(file, start) ||
      !std::getline(file, thread) || !std::getline(file, className))
    return std::nullopt;
  std::string title((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A mismatch marks the entry stale; a process with no readable stat gives 0, which differs from
  // any recorded start time other than "0".
  if (std::to_string(StartTime(pid)) != start) {
    unlink(path.c_str());
    // The socket is deleted only when kill reports no such process; if the id now belongs to a
    // living process, the socket is that process's and stays.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) unlink(SocketPath(pid).c_str());
    return std::nullopt;
  }
  RemoteWindow window;
  window.hwnd = MakeHandle(pid, serial);
  // strtoul yields 0 for text that holds no number.
  window.threadId = static_cast<DWORD>(std::strtoul(thread.c_str(), nullptr, 10));
  window.className = FromUtf8(className);
  window.title = FromUtf8(title);
  return window;
}

// Makes this process's entry writes and removals run one at a time, so two writers never share a
// temporary file.
std::mutex g_writeMutex;

}  // namespace

void SyncRegistryEntry(HWND hwnd) {
  if (RegistryFolder().empty()) return;
  // Computed once, in the same form ReadEntry compares against.
  static const std::string selfStart = std::to_string(StartTime(static_cast<uint32_t>(getpid())));
  bool listed = false;
  std::string content;
  {
    // The snapshot is taken under the table lock; all file I/O below runs after the lock is
    // released.
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    // Listed only when the window exists, has no parent, is not message-only, is not being
    // destroyed and has WS_VISIBLE itself.
    listed = window && !window->parent && !window->messageOnly && !window->destroying &&
             (window->style & WS_VISIBLE);
    if (listed) {
      content = std::string(kEntryHeader) + "\n" + selfStart + "\n" +
                std::to_string(window->threadId) + "\n" + ToUtf8(window->windowClass->name) + "\n" +
                ToUtf8(window->text);
    }
  }
  if (!listed) {
    // Every other state, an unknown handle included, deletes the entry.
    RemoveRegistryEntry(hwnd);
    return;
  }
  // The listener starts only when a window is first published, so a process without such windows
  // has no socket.
  StartListener();
  std::string path = EntryPath(HandleProcessId(hwnd), HandleSerial(hwnd));
  // Writing a temporary file and renaming it over the entry means readers see either the whole old
  // entry or the whole new one. O_NOFOLLOW refuses a symbolic link at the temporary path, and mode
  // 0600 limits the file to the owner.
  std::string temporary = path + ".new";
  std::lock_guard<std::mutex> lock(g_writeMutex);
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  WriteAll(fd, content);
  close(fd);
  // When the rename fails, the old entry stays as it was.
  if (rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

void RemoveRegistryEntry(HWND hwnd) {
  if (RegistryFolder().empty()) return;
  std::lock_guard<std::mutex> lock(g_writeMutex);
  // A missing file is ignored.
  unlink(EntryPath(HandleProcessId(hwnd), HandleSerial(hwnd)).c_str());
}

std::vector<RemoteWindow> RemoteWindows() {
  std::vector<RemoteWindow> windows;
  if (RegistryFolder().empty()) return windows;
  DIR* folder = opendir(RegistryFolder().c_str());
  if (!folder) return windows;
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  const uint32_t self = static_cast<uint32_t>(getpid());
  while (dirent* entry = readdir(folder)) {
    unsigned pid, serial;
    char tail[8];
    // "1234-5.win" gives three conversions with tail ".win"; "1234.sock" stops after one;
    // "1234-5.win.new" gives the tail ".win.ne" (at most 7 characters), which fails the
    // comparison.
    if (std::sscanf(entry->d_name, "%u-%u%7s", &pid, &serial, tail) == 3 &&
        std::strcmp(tail, ".win") == 0 && pid != self)
      entries.emplace_back(pid, serial);
  }
  closedir(folder);
  // Sorting by pid and then serial keeps the order the same from call to call.
  std::sort(entries.begin(), entries.end());
  for (auto [pid, serial] : entries) {
    if (auto window = ReadEntry(pid, serial)) windows.push_back(std::move(*window));
  }
  return windows;
}

std::optional<RemoteWindow> FindRemoteWindow(HWND hwnd) {
  // Handles whose upper half is 0 or this process's id are not looked up.
  if (RegistryFolder().empty() || !IsRemoteHandle(hwnd)) return std::nullopt;
  return ReadEntry(HandleProcessId(hwnd), HandleSerial(hwnd));
}

bool RequestRemoteForeground(HWND hwnd) {
  // Checking the entry first returns false for a stale window and deletes its files.
  if (!FindRemoteWindow(hwnd)) return false;
  return SendRequest(HandleProcessId(hwnd), Request{kRequestMagic, kForeground, HandleSerial(hwnd), 0, 0, 0});
}

bool PostRemoteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Same check as RequestRemoteForeground before sending.
  if (!FindRemoteWindow(hwnd)) return false;
  return SendRequest(HandleProcessId(hwnd),
                     Request{kRequestMagic, kPost, HandleSerial(hwnd), message,
                             static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam)});
}

}  // namespace winapi::window
