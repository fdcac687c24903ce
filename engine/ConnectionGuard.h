// Holds a handle's requests to the check of its connections: a request goes
// out over a new connection only once the check has passed with it standing,
// and over a kept one without asking again, as a connection stays with the
// peer it reached. The guard tells new connections from kept ones by the
// sockets it opens for the handle.
#pragma once

#include <curl/curl.h>

#include <set>

// Asked once a request's new connection stands, before a byte of the request
// goes out: false sends nothing and fails the request.
using ConnectionCheck = bool (*)();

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
