/*
 * Runs a loopback TCP server on a port the system picks: the constructor binds and starts an
 * accept thread, which gives each accepted socket its own serving thread. A serving thread reads
 * the 256-byte login block and records it. It then either ends the connection at once or marks it
 * as the newest and waits for it to end. Send, CloseNewest and Stop work from the test thread on
 * the shared open_ list and newest_ under mutex_, and they only shut sockets down; the serving
 * thread that owns a socket is the one that closes it.
 */
#include "PushTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Size of every login block, and also of the read buffer, so that one recv never needs more room
// than the buffer has.
constexpr size_t kLoginBlockSize = 256;

// Appends to into until it holds size bytes, asking each recv for no more than is still missing,
// so bytes the client sends after the block stay in the socket. Returns false, with a partial
// block, if the peer closes or recv fails first.
bool ReadExactly(int fd, std::string& into, size_t size) {
  char buffer[kLoginBlockSize];
  while (into.size() < size) {
    ssize_t got = recv(fd, buffer, std::min(sizeof buffer, size - into.size()), 0);
    if (got <= 0) return false;
    into.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace

// Port 0 lets the system choose a free port, which getsockname then reads back. If any step fails,
// the constructor throws before the accept thread exists.
PushTestServer::PushTestServer() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe(wakePipe_) != 0)
    throw std::runtime_error("push test server cannot listen");
  port_ = ntohs(address.sin_port);
  acceptThread_ = std::thread(&PushTestServer::AcceptLoop, this);
}

// The accept thread is joined first, so serveThreads_ no longer grows while the loop below joins
// it.
PushTestServer::~PushTestServer() {
  Stop();
  acceptThread_.join();
  for (std::thread& thread : serveThreads_) thread.join();
  close(wakePipe_[0]);
  close(wakePipe_[1]);
}

std::vector<std::string> PushTestServer::Logins() {
  std::lock_guard<std::mutex> lock(mutex_);
  return logins_;
}

size_t PushTestServer::LoginCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return logins_.size();
}

size_t PushTestServer::ClosedByClientCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closedByClient_;
}

// Blocking: the client reads while the test thread sends.
void PushTestServer::Send(const std::string& bytes) {
  // newest_ is copied under the lock and the send runs without it, so a send that blocks does not
  // hold up Serve or CloseNewest. Nothing is sent when there is no newest connection. MSG_NOSIGNAL
  // turns a closed peer into an error return instead of SIGPIPE.
  int connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection = newest_;
  }
  size_t sent = 0;
  while (connection >= 0 && sent < bytes.size()) {
    ssize_t put = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return;
    sent += static_cast<size_t>(put);
  }
}

// Connections are only shut down here; each serving thread closes its own.
void PushTestServer::CloseNewest() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (newest_ < 0) return;
  // Taking the socket out of open_ tells its serving thread that the server ended it, so the end
  // is not counted as closed by the client.
  open_.erase(std::remove(open_.begin(), open_.end(), newest_), open_.end());
  shutdown(newest_, SHUT_RDWR);
  newest_ = -1;
}

void PushTestServer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (listener_ >= 0) {
    shutdown(listener_, SHUT_RDWR);
    // Wakes AcceptLoop's poll, which would otherwise wait forever.
    ssize_t ignored = write(wakePipe_[1], "x", 1);
    (void)ignored;
  }
  for (int connection : open_) shutdown(connection, SHUT_RDWR);
  open_.clear();
  newest_ = -1;
}

void PushTestServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    // An error, or a byte on the wake pipe, ends the loop even if a connection is also waiting.
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) break;
    int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    open_.push_back(connection);
    serveThreads_.emplace_back(&PushTestServer::Serve, this, connection);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Closing here under the lock, and setting listener_ to -1, keeps Stop from shutting down a
  // descriptor that is already closed.
  close(listener_);
  listener_ = -1;
}

void PushTestServer::Serve(int connection) {
  std::string block;
  bool closedByUs = false;
  if (ReadExactly(connection, block, kLoginBlockSize)) {
    bool keep = !closeAfterLogin_;
    closedByUs = !keep;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      logins_.push_back(block);
      // A connection that Stop or CloseNewest has already dropped from open_ never becomes the
      // newest.
      if (keep && std::find(open_.begin(), open_.end(), connection) != open_.end())
        newest_ = connection;
    }
    if (keep) {
      // The client sends nothing more; the read ends when either side closes.
      char byte;
      while (recv(connection, &byte, 1, 0) > 0) {
      }
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(open_.begin(), open_.end(), connection);
  // The socket is still listed only if neither CloseNewest nor Stop removed it. If the server did
  // not end it after the login, the client did.
  if (it != open_.end()) {  // still ours to close: the client ended it
    if (!closedByUs) ++closedByClient_;
    open_.erase(it);
  }
  // Cleared before close, so later Send or CloseNewest calls do not pick up this descriptor
  // number.
  if (newest_ == connection) newest_ = -1;
  close(connection);
}
