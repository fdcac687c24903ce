#include "Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <random>
#include <vector>

namespace testsupport {

// Read by hand: a stream throws when a read fails, as one of /proc does for
// a process that has just ended; then what was read until then is returned.
std::string ReadWholeFile(const std::string& path) {
  std::string data;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return data;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return data;
}

void WritePatternFile(const std::string& path, long long size) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(static_cast<uint64_t>(size));
  std::vector<uint64_t> block(1 << 16);
  long long left = size;
  while (left > 0) {
    for (auto& word : block) word = random();
    long long chunk = std::min<long long>(left, static_cast<long long>(block.size() * 8));
    out.write(reinterpret_cast<const char*>(block.data()), chunk);
    left -= chunk;
  }
}

std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  DIR* listing = opendir(folder.c_str());
  if (!listing) return names;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(listing);
  return names;
}

}  // namespace testsupport
