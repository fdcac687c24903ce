/*
 * Runs one non-blocking GET through libcurl's multi socket interface. The constructor pairs one
 * multi handle with one easy handle and registers two callbacks: one records which socket libcurl
 * waits on and for what, the other records when its timer is due. Start adds the easy handle and
 * kicks the transfer off. Each later Finished call uses MoveOn to push the transfer forward with
 * those records, then reads libcurl's completion messages. A GET must be started before Finished
 * can report it, and Finished reports each GET only once.
 */
#include "PendingGet.h"

#include "RpcTransport.h"

PendingGet::PendingGet(ConnectionCheck check) {
  // When setup fails here, a handle stays null, and Start refuses every GET from then on.
  if (!CurlReady()) return;
  multi_ = curl_multi_init();
  easy_ = curl_easy_init();
  if (!multi_ || !easy_) return;
  guard_.Guard(easy_, check);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, OnSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, OnTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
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

// Only one socket is tracked, so a removal clears it only when it is the socket on record.
int PendingGet::OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
  auto* get = static_cast<PendingGet*>(self);
  if (what == CURL_POLL_REMOVE) {
    if (socket == get->socket_) get->socket_ = CURL_SOCKET_BAD;
  } else {
    get->socket_ = socket;
    get->socketWaitsFor_ = what;
  }
  return 0;
}

int PendingGet::OnTimer(CURLM*, long timeoutMs, void* self) {
  auto* get = static_cast<PendingGet*>(self);
  // libcurl passes -1 to cancel its timer; 0 means it is due at once.
  get->timerArmed_ = timeoutMs >= 0;
  if (get->timerArmed_)
    get->timerDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  return 0;
}

void PendingGet::MoveOn() {
  int active = 0;
  if (socket_ != CURL_SOCKET_BAD) {
    // libcurl also runs the timers that are due.
    int ready = ((socketWaitsFor_ & CURL_POLL_IN) ? CURL_CSELECT_IN : 0) |
                ((socketWaitsFor_ & CURL_POLL_OUT) ? CURL_CSELECT_OUT : 0);
    curl_multi_socket_action(multi_, socket_, ready, &active);
  } else if (timerArmed_ && std::chrono::steady_clock::now() >= timerDue_) {
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &active);
  }
}

bool PendingGet::Start(const std::string& url, int timeoutSeconds) {
  if (running_ || !multi_ || !easy_) return false;
  // Cleared so the reply holds only this GET's bytes.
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
  // The new transfer is due at once: it connects or takes the kept
  // connection and sends its request.
  int active = 0;
  curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &active);
  return true;
}

bool PendingGet::Finished(std::string* reply) {
  if (!running_) return false;
  MoveOn();
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    // Messages that are not a finished transfer of this handle are skipped.
    if (message->msg != CURLMSG_DONE || message->easy_handle != easy_) continue;
    curl_multi_remove_handle(multi_, easy_);
    running_ = false;
    // Swapping hands the reply over without a copy; the caller's old text left in reply_ is
    // cleared by the next Start.
    reply->swap(reply_);
    return true;
  }
  return false;
}
