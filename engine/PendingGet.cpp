#include "PendingGet.h"

#include "RpcTransport.h"

PendingGet::PendingGet() {
  if (!CurlReady()) return;
  multi_ = curl_multi_init();
  easy_ = curl_easy_init();
  if (!easy_) return;
  // Set once: a finished transfer leaves the handle's options as they are.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &reply_);
}

PendingGet::~PendingGet() {
  if (running_) curl_multi_remove_handle(multi_, easy_);
  if (easy_) curl_easy_cleanup(easy_);
  if (multi_) curl_multi_cleanup(multi_);
}

bool PendingGet::Start(const std::string& url, int timeoutSeconds) {
  if (running_ || !multi_ || !easy_) return false;
  reply_.clear();
  // libcurl copies the address; the same one is not handed over again.
  if (url != url_) {
    if (curl_easy_setopt(easy_, CURLOPT_URL, url.c_str()) != CURLE_OK) return false;
    url_ = url;
  }
  if (timeoutSeconds != timeoutSeconds_) {
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    timeoutSeconds_ = timeoutSeconds;
  }
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return false;
  running_ = true;
  int active = 0;
  curl_multi_perform(multi_, &active);
  return true;
}

bool PendingGet::Finished(std::string* reply) {
  if (!running_) return false;
  int active = 0;
  curl_multi_perform(multi_, &active);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE || message->easy_handle != easy_) continue;
    curl_multi_remove_handle(multi_, easy_);
    running_ = false;
    reply->swap(reply_);
    return true;
  }
  return false;
}
