#include "LocalFileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "HangGuard.h"

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// A single connect attempt to the loopback port; the socket is closed at once either way.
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
  // The state is checked before the deadline, so a state that already holds returns true even with
  // a zero deadline.
  while (Accepting(port) != wanted) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

LocalFileServer::LocalFileServer(const std::string& root, long bytesPerSecond) {
  ChildOptions options;
  options.captureOutput = true;
  options.inputPipe = true;
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"python3", TEST_SUPPORT_DIR "/file_server.py", "--root", root,
                               "--rate", std::to_string(bytesPerSecond)},
      options);
  // The server's first output line is its port.
  std::string line = server_->ReadOutputUntil("\n", kHangGuard);
  // E.g. "43567\n" gives 43567. An empty line, or one that is no number, leaves port_ at 0, so
  // running() is false.
  if (server_->started() && !line.empty()) port_ = std::atoi(line.c_str());
}

// Defined here, where ChildProcess is complete, because the header only declares it for the
// unique_ptr.
LocalFileServer::~LocalFileServer() = default;

pid_t LocalFileServer::pid() const { return server_->pid(); }

std::string LocalFileServer::Url(const std::string& name) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

bool WaitForListener(int port, std::chrono::milliseconds deadline) {
  return PollUntil(true, port, deadline);
}

bool WaitForNoListener(int port, std::chrono::milliseconds deadline) {
  return PollUntil(false, port, deadline);
}

}  // namespace testsupport
