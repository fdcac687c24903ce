#include "RpcSecret.h"

#include <fstream>

namespace {
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
}  // namespace

std::string ReadRpcSecret(const std::string& confPath) {
  std::ifstream conf(confPath);
  std::string line, secret;
  const std::string key = "rpc-secret";
  while (std::getline(conf, line)) {
    line = Trimmed(line);
    size_t equals = line.find('=');
    if (equals == std::string::npos || Trimmed(line.substr(0, equals)) != key) continue;
    secret = Trimmed(line.substr(equals + 1));
  }
  return secret;
}
