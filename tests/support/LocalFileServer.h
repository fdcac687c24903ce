// Test helpers shared by tests, demos and benchmarks: a local HTTP file
// server, port polling with a deadline, and temporary folders.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace testsupport {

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
  // "http://127.0.0.1:<port>/<name>"
  std::string Url(const std::string& name) const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;  // closing it ends the server
  int port_ = 0;
};

// Polls until something accepts connections on 127.0.0.1:port (true) or the
// deadline passes (false).
bool WaitForListener(int port, std::chrono::milliseconds deadline);
// Polls until nothing accepts connections on 127.0.0.1:port.
bool WaitForNoListener(int port, std::chrono::milliseconds deadline);

// A new folder under /tmp whose name starts with `prefix` (which may hold
// blanks and non-ASCII characters); removed with its contents at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes `size` bytes of a repeatable pseudo-random pattern to `path`.
void WritePatternFile(const std::string& path, long long size);

}  // namespace testsupport
