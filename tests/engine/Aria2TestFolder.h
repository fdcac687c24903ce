// What the engine's integration tests share: a program folder with the
// build's aria2 parts, and a watch over the aria2 processes started from it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace enginetest {

constexpr int ClientPort = 10086;
constexpr int UpdaterPort = 10087;

// A temporary program folder (its path holds blanks and non-ASCII
// characters) with copies of the build's Resources/plugins*/binary folders,
// empty session files. Ends every aria2 started from it when it goes.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();

  const std::string& path() const { return folder_.posix(); }
  // "<folder>/Resources/<plugins>/binary/" in POSIX and Windows form.
  std::string Aria2Path(const std::string& plugins = "plugins") const;
  std::u16string Aria2Folder(const std::string& plugins = "plugins") const;
  // "<folder>/KJ_DowndLoads" (Windows form, no trailing separator).
  std::string DownloadPath() const { return path() + "/KJ_DowndLoads"; }
  std::u16string DownloadFolder() const;
  std::string Secret(const std::string& plugins = "plugins") const;

  // aria2 processes running from this folder (zombies excluded).
  std::vector<pid_t> Aria2Processes() const;
  // Waits for every aria2 of this folder to end, killing what outlives the deadline.
  // True when all ended by themselves.
  bool EndAria2Processes(std::chrono::milliseconds deadline) const;

 private:
  testsupport::TempFolder folder_;
};

// A socket a process holds open, as /proc/net lists it.
struct OpenSocket {
  std::string table;         // "tcp", "tcp6", "udp" or "udp6"
  std::string localAddress;  // as the table writes it: hexadecimal address:port
  bool loopback = false;     // bound to 127.0.0.0/8 or ::1
};
// The TCP and UDP sockets of a process (in this network namespace).
std::vector<OpenSocket> SocketsOf(pid_t pid);

// The argument vector and kernel name of a running process.
std::vector<std::string> ArgumentsOf(pid_t pid);
std::string KernelNameOf(pid_t pid);

}  // namespace enginetest
