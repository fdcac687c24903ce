/*
 * Binds a loopback listener in the constructor, then a thread accepts one connection, shuts the
 * listener and reads requests from that stream. Each request is a head up to a blank line plus a
 * Content-Length body, and each gets the same JSON reply. After counting a request, the thread
 * waits on changed_ while held_ is set; Release clears it. The destructor sets ending_, releases,
 * shuts down both sockets so a blocked accept4 or recv returns, then joins. lock_ guards held_ and
 * connection_.
 */
#include "OneConnectionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {
namespace {

// The length named by a Content-Length header of `head`, else 0.
size_t ContentLength(const std::string& head) {
  // Only these two spellings match, and the first found wins; strtoul skips the blanks after the
  // colon.
  const char* names[] = {"Content-Length:", "content-length:"};
  for (const char* name : names) {
    size_t at = head.find(name);
    if (at != std::string::npos)
      return std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
  }
  return 0;
}

bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return here instead of a SIGPIPE that would end
    // the test process.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

OneConnectionServer::OneConnectionServer(std::string replyBody, int port, bool held)
    : replyBody_(std::move(replyBody)), held_(held) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int reuse = 1;
  // Lets a fixed port be bound again soon after an earlier server on it closed.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // getsockname reads back the port the kernel picked when port was 0.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 4) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

OneConnectionServer::~OneConnectionServer() {
  ending_ = true;
  Release();
  // Wakes an accept4 still blocked in Serve.
  if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Taken under lock_ so Serve cannot close the descriptor between the check and the shutdown.
    if (connection_ >= 0) shutdown(connection_, SHUT_RDWR);
  }
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::string OneConnectionServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void OneConnectionServer::Release() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    held_ = false;
  }
  changed_.notify_all();
}

void OneConnectionServer::Serve() {
  int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  // Every later connection is refused.
  shutdown(listener_, SHUT_RDWR);
  if (fd < 0) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    connection_ = fd;
    // If the destructor ran before connection_ was stored, its shutdown missed this descriptor, so
    // it is shut here and recv returns at once.
    if (ending_) shutdown(fd, SHUT_RDWR);
  }
  std::string pending;
  char buffer[4096];
  for (;;) {
    size_t headEnd = pending.find("\r\n\r\n");
    if (headEnd != std::string::npos &&
        pending.size() >= headEnd + 4 + ContentLength(pending.substr(0, headEnd))) {
      pending.erase(0, headEnd + 4 + ContentLength(pending.substr(0, headEnd)));
      {
        std::unique_lock<std::mutex> hold(lock_);
        ++requests_;
        changed_.notify_all();
        // The count is raised and announced before the wait, so requests() includes a request
        // whose answer is held.
        changed_.wait(hold, [this] { return !held_; });
      }
      // The destructor's Release ended the wait; the thread stops without replying.
      if (ending_) break;
      std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(replyBody_.size()) + "\r\n\r\n" + replyBody_;
      if (!SendAll(fd, reply)) break;
      continue;
    }
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
  }
  std::lock_guard<std::mutex> hold(lock_);
  // Closed under lock_, so the destructor never shuts down this descriptor number after it was
  // closed.
  close(fd);
  connection_ = -1;
}

}  // namespace testsupport
