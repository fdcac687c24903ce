#include "winapi/listeners.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_object.h"
#include "process_object.h"

namespace winapi {
namespace {

constexpr unsigned kListening = 0x0A;

// A /proc/net TCP table and how it writes 127.0.0.1 and the addresses that
// take every IPv4 address: as words in host order, one for IPv4, four for
// IPv6 (where IPv4 addresses are mapped).
struct Table {
  const char* path;
  const char* loopback;
  const char* anyForms[2];
};
const Table kTables[] = {
    {"/proc/net/tcp", "0100007F", {"00000000", nullptr}},
    {"/proc/net/tcp6",
     "0000000000000000FFFF00000100007F",
     {"00000000000000000000000000000000", "0000000000000000FFFF000000000000"}},
};

bool TakesEveryAddress(const Table& table, const char* local) {
  for (const char* form : table.anyForms)
    if (form && std::strcmp(local, form) == 0) return true;
  return false;
}

}  // namespace

unsigned long long LoopbackListener(WORD port, std::vector<unsigned long long>* elsewhere) {
  if (elsewhere) elsewhere->clear();
  unsigned long long any = 0;
  for (const Table& table : kTables) {
    FILE* lines = std::fopen(table.path, "re");
    if (!lines) continue;
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, lines)) {
      if (header) {
        header = false;
        continue;
      }
      // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
      char local[33];
      unsigned localPort = 0, state = 0;
      unsigned long long inode = 0;
      if (std::sscanf(line, " %*u: %32[0-9A-F]:%x %*s %x %*s %*s %*s %*u %*d %llu", local,
                      &localPort, &state, &inode) != 4 ||
          state != kListening || localPort != port)
        continue;
      // A socket bound to the address itself takes its connections; one
      // bound to every address counts only when there is none.
      if (std::strcmp(local, table.loopback) == 0) {
        std::fclose(lines);
        return inode;
      }
      if (TakesEveryAddress(table, local)) {
        if (any == 0) any = inode;
      } else if (elsewhere) {
        elsewhere->push_back(inode);
      }
    }
    std::fclose(lines);
  }
  return any;
}

bool LoopbackAddressFree(WORD port) {
  int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return true;  // nothing to tell by: the server's own bind will
  int reuse = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool taken = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
               errno == EADDRINUSE;
  close(probe);
  return !taken;
}

bool ProcessHoldsSocket(HANDLE handle, unsigned long long socketId) {
  auto process = LookupHandleAs<ProcessObject>(handle);
  if (!process || process->Poll()) return false;
  DIR* descriptors = opendir(("/proc/" + std::to_string(process->pid()) + "/fd").c_str());
  if (!descriptors) return false;
  const std::string wanted = "socket:[" + std::to_string(socketId) + "]";
  bool held = false;
  while (!held) {
    dirent* entry = readdir(descriptors);
    if (!entry) break;
    char target[64];
    ssize_t length = readlinkat(dirfd(descriptors), entry->d_name, target, sizeof target);
    held = length == static_cast<ssize_t>(wanted.size()) &&
           wanted.compare(0, wanted.size(), target, static_cast<size_t>(length)) == 0;
  }
  closedir(descriptors);
  // Still running: the process id named this process all along.
  return held && !process->Poll();
}

}  // namespace winapi
