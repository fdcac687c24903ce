// A scripted push service for the push connection's tests: it takes each
// client's 256-byte login block and then sends, closes or stops on demand,
// including what no sane service would send.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PushTestServer {
 public:
  PushTestServer();
  ~PushTestServer();
  PushTestServer(const PushTestServer&) = delete;
  PushTestServer& operator=(const PushTestServer&) = delete;

  int port() const { return port_; }
  // Login blocks received so far, each exactly as it arrived (256 bytes).
  std::vector<std::string> Logins();
  size_t LoginCount();
  // Connections the client has closed from its side.
  size_t ClosedByClientCount();

  // Each connection is closed right after its login block.
  void SetCloseAfterLogin(bool close) { closeAfterLogin_ = close; }
  // Sends to, or closes, the newest connection.
  void Send(const std::string& bytes);
  void CloseNewest();
  // Stops taking connections and closes every connection.
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int connection);

  int listener_ = -1;
  int port_ = 0;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> closeAfterLogin_{false};
  std::mutex mutex_;
  std::vector<std::string> logins_;
  std::vector<int> open_;
  int newest_ = -1;
  size_t closedByClient_ = 0;
  std::thread acceptThread_;
  std::vector<std::thread> serveThreads_;
};
