/*
 * Starts the demo server script under python3 with port 0 for both its HTTP and push ports, so the
 * system picks free ones. It then reads the chosen ports from the script's output before any test
 * can use them.
 */
#include "DemoServer.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "ChildProcess.h"
#include "HangGuard.h"

DemoServer::DemoServer() {
  testsupport::ChildOptions options;
  options.captureOutput = true;
  std::string script = std::string(VELQUIN_SOURCE_DIR) + "/tools/demo-server/server.py";
  server_ = std::make_unique<testsupport::ChildProcess>(
      std::vector<std::string>{"python3", script, "--http-port", "0", "--push-port", "0", "--quiet"},
      options);
  if (!server_->started()) throw std::runtime_error("cannot start the demo server");
  // The server prints its ports and then "ready".
  std::string output = server_->ReadOutputUntil("ready\n", testsupport::kHangGuard);
  // If the output does not match this pattern, a port stays at 0, and the check below turns that
  // into an exception.
  std::sscanf(output.c_str(), "http-port %d\npush-port %d", &httpPort_, &pushPort_);
  if (httpPort_ == 0 || pushPort_ == 0)
    throw std::runtime_error("demo server did not start: " + output);
}

DemoServer::~DemoServer() = default;
