#include "LocalFileServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

bool Accepting(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

bool PollUntil(bool wanted, int port, std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  while (Accepting(port) != wanted) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Reads the server's first output line, the port, within a deadline.
int ReadPort(int fd) {
  std::string line;
  auto end = Clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    pollfd readable = {fd, POLLIN, 0};
    if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) return 0;
    char buffer[64];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return 0;
    line.append(buffer, static_cast<size_t>(got));
  }
  return std::atoi(line.c_str());
}

}  // namespace

LocalFileServer::LocalFileServer(const std::string& root, long bytesPerSecond) {
  int toServer[2], fromServer[2];
  if (pipe2(toServer, O_CLOEXEC) != 0) return;
  if (pipe2(fromServer, O_CLOEXEC) != 0) {
    close(toServer[0]);
    close(toServer[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toServer[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromServer[1], STDOUT_FILENO);
  std::vector<std::string> args = {"python3", TEST_SUPPORT_DIR "/file_server.py", "--root", root,
                                   "--rate", std::to_string(bytesPerSecond)};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(toServer[0]);
  close(fromServer[1]);
  input_ = toServer[1];
  if (rc != 0) {
    pid_ = -1;
  } else {
    port_ = ReadPort(fromServer[0]);
  }
  close(fromServer[0]);
}

LocalFileServer::~LocalFileServer() {
  if (input_ >= 0) close(input_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
}

std::string LocalFileServer::Url(const std::string& name) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

bool WaitForListener(int port, std::chrono::milliseconds deadline) {
  return PollUntil(true, port, deadline);
}

bool WaitForNoListener(int port, std::chrono::milliseconds deadline) {
  return PollUntil(false, port, deadline);
}

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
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
