#include "winapi/listeners.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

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

// Calls `listener` with the table, local address and id of every socket
// that listens on the port, until it returns false.
void ForEachListener(
    WORD port, const std::function<bool(const Table&, const char*, unsigned long long)>& listener) {
  for (const Table& table : kTables) {
    FILE* lines = std::fopen(table.path, "re");
    if (!lines) continue;
    char line[512];
    bool header = true;
    bool more = true;
    while (more && std::fgets(line, sizeof line, lines)) {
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
      more = listener(table, local, inode);
    }
    std::fclose(lines);
    if (!more) return;
  }
}

// Calls `held` with the id of every socket the process has open, until it
// returns true; false when none did, or the process has ended.
bool AnyHeldSocket(HANDLE handle, const std::function<bool(unsigned long long)>& held) {
  auto process = LookupHandleAs<ProcessObject>(handle);
  if (!process || process->Poll()) return false;
  DIR* descriptors = opendir(("/proc/" + std::to_string(process->pid()) + "/fd").c_str());
  if (!descriptors) return false;
  bool found = false;
  while (!found) {
    dirent* entry = readdir(descriptors);
    if (!entry) break;
    char target[64];
    ssize_t length = readlinkat(dirfd(descriptors), entry->d_name, target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    unsigned long long id = 0;
    char end = '\0';
    found = std::sscanf(target, "socket:[%llu%c", &id, &end) == 2 && end == ']' && held(id);
  }
  closedir(descriptors);
  // Still running: the process id named this process all along.
  return found && !process->Poll();
}

}  // namespace

unsigned long long LoopbackListener(WORD port) {
  unsigned long long loopback = 0, any = 0;
  ForEachListener(port, [&](const Table& table, const char* local, unsigned long long inode) {
    // A socket bound to the address itself takes its connections; one
    // bound to every address counts only when there is none.
    if (std::strcmp(local, table.loopback) == 0) {
      loopback = inode;
      return false;
    }
    if (any == 0 && TakesEveryAddress(table, local)) any = inode;
    return true;
  });
  return loopback ? loopback : any;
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

bool ProcessHoldsSocket(HANDLE process, unsigned long long socketId) {
  return AnyHeldSocket(process, [&](unsigned long long id) { return id == socketId; });
}

bool ProcessListensOn(HANDLE process, WORD port) {
  std::set<unsigned long long> listeners;
  ForEachListener(port, [&](const Table&, const char*, unsigned long long inode) {
    listeners.insert(inode);
    return true;
  });
  return !listeners.empty() &&
         AnyHeldSocket(process, [&](unsigned long long id) { return listeners.count(id) != 0; });
}

}  // namespace winapi
