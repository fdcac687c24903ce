// An HTTP server for transport tests: it takes exactly one connection on
// 127.0.0.1 and answers every request that comes on it with one fixed reply
// (HTTP/1.1, the connection kept). Its answers can be held back until
// Release(), as aria2 holds them while it flushes a file to disk.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class OneConnectionServer {
 public:
  // port 0: an ephemeral port. held: answers wait for Release().
  OneConnectionServer(std::string replyBody, int port = 0, bool held = false);
  // Closes the connection, which fails a request still waiting.
  ~OneConnectionServer();
  OneConnectionServer(const OneConnectionServer&) = delete;
  OneConnectionServer& operator=(const OneConnectionServer&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  std::string Url(const std::string& path) const;
  // Requests read so far, answered or not.
  int requests() const { return requests_; }
  void Release();

 private:
  void Serve();

  std::string replyBody_;
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<bool> ending_{false};
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_;
  std::thread thread_;
};

}  // namespace testsupport
