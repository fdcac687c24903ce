#include "ConnectionGuard.h"

#include "winapi/winsock.h"

void ConnectionGuard::Guard(CURL* curl, ConnectionCheck check) {
  check_ = check;
  // An empty proxy is none, whatever http_proxy or ALL_PROXY say.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, Open);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, Close);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, check ? BeforeRequest : nullptr);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
}

curl_socket_t ConnectionGuard::Open(void* guard, curlsocktype, curl_sockaddr* address) {
  SOCKET opened = socket(address->family, address->socktype, address->protocol);
  if (opened != INVALID_SOCKET) static_cast<ConnectionGuard*>(guard)->unchecked_.insert(opened);
  return opened == INVALID_SOCKET ? CURL_SOCKET_BAD : opened;
}

int ConnectionGuard::Close(void* guard, curl_socket_t socket) {
  static_cast<ConnectionGuard*>(guard)->unchecked_.erase(socket);
  return closesocket(socket);
}

int ConnectionGuard::BeforeRequest(void* data, char* remoteIp, char*, int remotePort, int) {
  auto* guard = static_cast<ConnectionGuard*>(data);
  // A new socket since the last passed check: the request may go over a
  // new connection. Without one it goes over a connection that was checked
  // when it was new.
  bool newConnection = !guard->unchecked_.empty();
  if (!guard->check_(remoteIp, remotePort, newConnection)) {
    // Ended here, so that no later request goes over them either.
    for (curl_socket_t socket : guard->unchecked_) shutdown(socket, SD_BOTH);
    return CURL_PREREQFUNC_ABORT;
  }
  // The check held with every connection the handle opened since the last
  // one standing (a failed one is ended).
  guard->unchecked_.clear();
  return CURL_PREREQFUNC_OK;
}
