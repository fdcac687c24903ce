#include "winapi/listeners.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel_object.h"
#include "process_object.h"

namespace winapi {
namespace {

constexpr unsigned kListening = 0x0A;

// A /proc/net TCP table and how it writes 127.0.0.1 and every address: as
// words in host order, one for IPv4, four for IPv6 (127.0.0.1 mapped).
struct Table {
  const char* path;
  const char* loopback;
  const char* any;
};
const Table kTables[] = {
    {"/proc/net/tcp", "0100007F", "00000000"},
    {"/proc/net/tcp6", "0000000000000000FFFF00000100007F", "00000000000000000000000000000000"},
};

}  // namespace

unsigned long long LoopbackListener(WORD port) {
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
      if (any == 0 && std::strcmp(local, table.any) == 0) any = inode;
    }
    std::fclose(lines);
  }
  return any;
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
