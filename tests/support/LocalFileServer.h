// A local HTTP file server for tests, demos and benchmarks, and port polling
// with a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

// What its users serve: generated files in a temporary folder.
#include "Files.h"
#include "TempFolder.h"

namespace testsupport {

class ChildProcess;

// Serves the files of `root` on 127.0.0.1 (an ephemeral port) for the
// lifetime of the object, throttled to `bytesPerSecond` when it is not 0.
class LocalFileServer {
 public:
  explicit LocalFileServer(const std::string& root, long bytesPerSecond = 0);
  ~LocalFileServer();
  LocalFileServer(const LocalFileServer&) = delete;
  LocalFileServer& operator=(const LocalFileServer&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  // The server process, for benchmarks that read its CPU time.
  pid_t pid() const;
  // "http://127.0.0.1:<port>/<name>"
  std::string Url(const std::string& name) const;

 private:
  std::unique_ptr<ChildProcess> server_;  // closing its input ends it
  int port_ = 0;
};

// Polls until something accepts connections on 127.0.0.1:port (true) or the
// deadline passes (false).
bool WaitForListener(int port, std::chrono::milliseconds deadline);
// Polls until nothing accepts connections on 127.0.0.1:port.
bool WaitForNoListener(int port, std::chrono::milliseconds deadline);

}  // namespace testsupport
