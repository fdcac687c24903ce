/*
 * Runs a one-thread HTTP server on a loopback port that the system picks, and also offers a port
 * that is bound but never listened on. The constructor binds and listens, then starts Serve on its
 * own thread. Serve accepts one connection at a time; Handle reads a whole request, records it
 * under the mutex and writes the responder's bytes. Every wait polls a stop pipe alongside its
 * socket, so the destructor's single byte frees the thread from any blocking point.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Binding to port 0 lets the system choose a free port; getsockname then reads which one it chose,
// and the number is written back through port.
int BindLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    throw std::runtime_error("bind failed");
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

RefusingPort::RefusingPort() { fd_ = BindLoopback(port_); }

RefusingPort::~RefusingPort() { close(fd_); }

TestHttpServer::TestHttpServer(Responder responder) : responder_(std::move(responder)) {
  listener_ = BindLoopback(port_);
  listen(listener_, 16);
  if (pipe(stopPipe_) != 0) throw std::runtime_error("pipe failed");
  thread_ = std::thread([this] { Serve(); });
}

// The stop byte has to be written before join, or the thread would stay in poll. The descriptors
// are closed only after join, so the thread never polls a closed one.
TestHttpServer::~TestHttpServer() {
  char stop = 1;
  (void)!write(stopPipe_[1], &stop, 1);
  thread_.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

std::string TestHttpServer::Url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::vector<RecordedRequest> TestHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::string TestHttpServer::Response(int status, const std::string& body,
                                     const std::string& contentType) {
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// True when fd has something to read; false when the server is stopping.
bool TestHttpServer::WaitReadable(int fd) const {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
  }
  // A stop byte wins even when fd is also readable. The byte is never read, so every later wait
  // also reports that the server is stopping.
  return !(fds[1].revents & POLLIN);
}

void TestHttpServer::Serve() {
  while (WaitReadable(listener_)) {
    int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    Handle(connection);
    close(connection);
  }
}

void TestHttpServer::Handle(int connection) {
  RecordedRequest request;
  size_t headerEnd = std::string::npos;
  size_t bodyLength = 0;
  char buffer[65536];
  for (;;) {
    // A request is complete once the raw text covers the headers, their four-byte blank line and
    // the announced body. For example, a blank line found at 100 with Content-Length 5 needs 109
    // bytes.
    if (headerEnd != std::string::npos && request.raw.size() >= headerEnd + 4 + bodyLength) break;
    if (!WaitReadable(connection)) return;
    ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) return;
    request.raw.append(buffer, static_cast<size_t>(got));
    // The headers are parsed once, the first time the blank line appears. A request without
    // Content-Length gets an empty body.
    if (headerEnd == std::string::npos && (headerEnd = request.raw.find("\r\n\r\n")) != std::string::npos) {
      size_t lineStart = 0;
      while (lineStart < headerEnd) {
        size_t lineEnd = request.raw.find("\r\n", lineStart);
        std::string line = request.raw.substr(lineStart, lineEnd - lineStart);
        if (lineStart == 0)
          request.requestLine = line;
        else
          request.headerLines.push_back(line);
        if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
          bodyLength = std::strtoul(line.c_str() + 15, nullptr, 10);
        lineStart = lineEnd + 2;
      }
    }
  }
  request.body = request.raw.substr(headerEnd + 4, bodyLength);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  CannedReply reply = responder_(request);
  size_t sent = 0;
  while (sent < reply.bytes.size()) {
    ssize_t n = send(connection, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
  // With holdOpen set, the connection stays open until recv returns 0 or fails, or until the
  // server stops, which lets tests act as a stalled server.
  if (!reply.holdOpen) return;
  // Wait until the client closes its end (or the server stops).
  while (WaitReadable(connection) && recv(connection, buffer, sizeof(buffer), 0) > 0) {
  }
}
