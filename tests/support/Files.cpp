#include "Files.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace testsupport {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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

}  // namespace testsupport
