// One HTTP GET at a time that never makes its caller wait: Start sends it
// and returns, Finished moves it on with what has come since and tells when
// it has ended. Its connection stays open from one GET to the next, and its
// handle keeps its options, so a GET repeated every few milliseconds costs
// little more than its request and answer.
#pragma once

#include <curl/curl.h>

#include <string>

class PendingGet {
 public:
  PendingGet();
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
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  std::string reply_;
  std::string url_;  // the address the handle holds
  long timeoutSeconds_ = -1;
  bool running_ = false;
};
