// Holds a handle's requests to the peer they are meant for: they go straight
// to their address, never through a proxy that the environment names, and
// each goes out only once the check of its connection has passed. The guard
// tells new connections from kept ones by the sockets it opens for the
// handle, so that a check may look closer at a new one.
#pragma once

#include <curl/curl.h>

#include <set>

// Asked once a request's connection stands, before a byte of the request
// goes out, with the address and port of the peer it reached and whether
// the connection is new (no request went over it yet): false sends nothing
// and fails the request.
using ConnectionCheck = bool (*)(const char* peerAddress, int peerPort, bool newConnection);

class ConnectionGuard {
 public:
  ConnectionGuard() = default;
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  // Puts the handle's next request under `check` (none: not checked); again
  // after every reset of the handle. The guard must outlive the handle.
  void Guard(CURL* curl, ConnectionCheck check);

 private:
  static curl_socket_t Open(void* guard, curlsocktype purpose, curl_sockaddr* address);
  static int Close(void* guard, curl_socket_t socket);
  static int BeforeRequest(void* guard, char* remoteIp, char* localIp, int remotePort,
                           int localPort);

  ConnectionCheck check_ = nullptr;
  // The handle's open sockets that no passed check has stood on yet.
  std::set<curl_socket_t> unchecked_;
};
