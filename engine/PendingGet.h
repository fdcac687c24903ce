// One HTTP GET at a time that never makes its caller wait: Start sends it
// and returns, Finished moves it on with what has come since and tells when
// it has ended. Its connection stays open from one GET to the next, and its
// handle keeps its options, so a GET repeated every few milliseconds costs
// little more than its request and answer.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "RpcTransport.h"

class PendingGet {
 public:
  // A GET goes straight to its address, never through a proxy, and out
  // only once its connection passes `check` (ConnectionGuard.h).
  explicit PendingGet(ConnectionCheck check = nullptr);
  ~PendingGet();
  PendingGet(const PendingGet&) = delete;
  PendingGet& operator=(const PendingGet&) = delete;

  // False while the last GET has not ended, or when none can be made.
  bool Start(const std::string& url, int timeoutSeconds);
  // True once the GET has ended; *reply then holds what came back (empty
  // when nothing did: refused, failed or timed out).
  bool Finished(std::string* reply);
  bool running() const { return running_; }

 private:
  static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
  static int OnTimer(CURLM* multi, long timeoutMs, void* self);
  // Lets libcurl go on with the GET: on the socket it waits for, as if that
  // were ready (the caller comes back at its own pace, so a socket that is
  // not ready costs one read that finds nothing, where asking it first
  // would cost a poll every time), and with its timers when they are due.
  void MoveOn();

  ConnectionGuard guard_;  // the handle's sockets close before it goes
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  std::string reply_;
  std::string url_;  // the address the handle holds
  long timeoutSeconds_ = -1;
  bool running_ = false;
  curl_socket_t socket_ = CURL_SOCKET_BAD;  // the socket libcurl waits on, and for what
  int socketWaitsFor_ = 0;
  bool timerArmed_ = false;
  std::chrono::steady_clock::time_point timerDue_;
};
