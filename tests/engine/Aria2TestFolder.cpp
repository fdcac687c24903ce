/*
 * Gives the engine tests a throwaway program folder holding copies of the build's two aria2 plugin
 * folders, and finds and ends the aria2 processes started from it by reading /proc. A process
 * counts as the folder's when its kernel name is aria2c.exe, it is not a zombie, and one of its
 * arguments contains the folder's path. Ending repeats that scan until it comes back empty or the
 * deadline passes, then kills and reaps what is left; the destructor does this with a 30-second
 * deadline.
 */
#include "Aria2TestFolder.h"

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "Files.h"
#include "RpcSecret.h"
#include "winapi/paths.h"

namespace enginetest {
namespace {

using testsupport::ReadWholeFile;

namespace fs = std::filesystem;

// Running, not a zombie waiting for its parent.
bool Alive(pid_t pid) {
  // The state letter sits two characters after the last ')'. The search runs from the end because
  // the command name in the parentheses may itself hold ')'. With no ')' at all the process counts
  // as not alive.
  std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Collects a finished child of ours; harmless for anyone else's.
void Reap(pid_t pid) {
  int status;
  // WNOHANG keeps this from blocking; for a pid that is not our child, waitpid just fails and the
  // error is ignored.
  waitpid(pid, &status, WNOHANG);
}

}  // namespace

ProgramFolder::ProgramFolder() : folder_("vq engine 课件 ") {
  for (const char* plugins : {"plugins", "plugins1"}) {
    fs::path from = fs::path(VELQUIN_DIST_DIR) / "Resources" / plugins / "binary";
    fs::path to = fs::path(path()) / "Resources" / plugins / "binary";
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                           fs::copy_options::overwrite_existing);
    // The unnamed stream creates an empty session file, or empties an existing one, and closes at
    // the end of the statement.
    std::ofstream(to / "aria2.session", std::ios::trunc);
  }
}

ProgramFolder::~ProgramFolder() { EndAria2Processes(std::chrono::seconds(30)); }

std::string ProgramFolder::Aria2Path(const std::string& plugins) const {
  return path() + "/Resources/" + plugins + "/binary/";
}

std::u16string ProgramFolder::Aria2Folder(const std::string& plugins) const {
  return winapi::WindowsPath(Aria2Path(plugins));
}

std::u16string ProgramFolder::DownloadFolder() const { return winapi::WindowsPath(DownloadPath()); }

std::string ProgramFolder::Secret(const std::string& plugins) const {
  return ReadRpcSecret(Aria2Folder(plugins) + u"aria2.conf");
}

std::vector<pid_t> ProgramFolder::Aria2Processes() const {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    // Only all-digit entries are processes; others, such as self, are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    if (KernelNameOf(pid) != "aria2c.exe" || !Alive(pid)) continue;
    for (const std::string& arg : ArgumentsOf(pid)) {
      // This is a substring match, so an argument such as
      // --conf-path=<folder>/Resources/plugins/binary/aria2.conf ties the process to this folder.
      if (arg.find(path()) != std::string::npos) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

bool ProgramFolder::EndAria2Processes(std::chrono::milliseconds deadline) const {
  auto end = std::chrono::steady_clock::now() + deadline;
  std::vector<pid_t> running;
  // The assignment runs before the time check, so running always holds the last scan. With a 0ms
  // deadline, aria2 is scanned once and killed at once.
  while (!(running = Aria2Processes()).empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (pid_t pid : running) {
    kill(pid, SIGKILL);
    while (Alive(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Reap(pid);
  }
  return running.empty();
}

std::vector<OpenSocket> SocketsOf(pid_t pid) {
  std::set<std::string> inodes;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : fs::directory_iterator(fds)) {
    std::error_code error;
    std::string target = fs::read_symlink(entry.path(), error).string();
    // Strips the 8-character prefix and the closing bracket: "socket:[4711]" (13 characters) gives
    // substr(8, 4) = "4711".
    if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::vector<OpenSocket> sockets;
  for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
    std::istringstream lines(ReadWholeFile(std::string("/proc/net/") + table));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
      // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode;
      if (!inodes.count(inode)) continue;
      // "0100007F:2766" gives the address "0100007F", whose last byte 7F is the first octet, 127.
      std::string address = local.substr(0, local.find(':'));
      // IPv4 is written as one little-endian word: 127.x.x.x ends in 7F.
      bool loopback = address.size() == 8 ? address.substr(6) == "7F"
                      : address == "00000000000000000000000001000000" ||
                            address == "0000000000000000FFFF00000100007F";
      sockets.push_back({table, local, loopback});
    }
  }
  return sockets;
}

std::vector<std::string> ArgumentsOf(pid_t pid) {
  std::string block = ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  size_t start = 0;
  // cmdline ends each argument with a NUL, so "aria2c\0--dir=x\0" yields {"aria2c", "--dir=x"}
  // with no empty tail, and an empty file yields no arguments.
  while (start < block.size()) {
    size_t end = block.find('\0', start);
    if (end == std::string::npos) end = block.size();
    args.push_back(block.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string KernelNameOf(pid_t pid) {
  std::string name = ReadWholeFile("/proc/" + std::to_string(pid) + "/comm");
  // comm ends in a newline, which is dropped so the name compares equal to "aria2c.exe".
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

}  // namespace enginetest
