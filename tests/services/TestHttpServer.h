// A purpose-made HTTP server on 127.0.0.1 (ephemeral port) that records each
// raw request and answers with the bytes a test gives it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedRequest {
  std::string raw;          // request line, headers and body as received
  std::string requestLine;  // "POST /path?query HTTP/1.1"
  std::vector<std::string> headerLines;
  std::string body;
};

struct CannedReply {
  std::string bytes;
  // Keep the connection open after the bytes until the client gives up.
  bool holdOpen = false;
};

class TestHttpServer {
 public:
  using Responder = std::function<CannedReply(const RecordedRequest&)>;

  explicit TestHttpServer(Responder responder);
  ~TestHttpServer();

  int port() const { return port_; }
  std::string Url(const std::string& target) const;
  std::vector<RecordedRequest> Requests() const;

  // A complete HTTP/1.1 response that closes the connection.
  static std::string Response(int status, const std::string& body,
                              const std::string& contentType = "text/plain");

 private:
  void Serve();
  void Handle(int connection);
  bool WaitReadable(int fd) const;

  Responder responder_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that is taken but not listening, so every connection
// to it is refused, for as long as the object lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};
