#include "DemoServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {

const int kStartTimeoutMs = 30000;

}  // namespace

DemoServer::DemoServer() {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
  std::string script = std::string(VELQUIN_SOURCE_DIR) + "/tools/demo-server/server.py";
  std::vector<const char*> argv = {"python3", script.c_str(), "--http-port", "0",
                                   "--push-port", "0", "--quiet", nullptr};
  int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv.data()),
                        environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start the demo server");
  }

  // The server prints its ports and then "ready".
  std::string output;
  char buffer[256];
  while (output.find("ready\n") == std::string::npos) {
    pollfd fd = {out[0], POLLIN, 0};
    ssize_t got = poll(&fd, 1, kStartTimeoutMs) > 0 ? read(out[0], buffer, sizeof(buffer)) : 0;
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  std::sscanf(output.c_str(), "http-port %d\npush-port %d", &httpPort_, &pushPort_);
  if (httpPort_ == 0 || pushPort_ == 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("demo server did not start: " + output);
  }
}

DemoServer::~DemoServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
