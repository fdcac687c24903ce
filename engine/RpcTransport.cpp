#include "RpcTransport.h"

#include <curl/curl.h>

#include <cstdio>

#include "winapi/crt.h"
#include "winapi/paths.h"

bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  return ready;
}

namespace {

// The handle of the calling thread's requests to aria2, kept for the thread's
// life: it keeps its connection open between requests, so a poll every few
// milliseconds costs one request and answer rather than a connect and close.
class ThreadHandle {
 public:
  ~ThreadHandle() {
    if (curl_) curl_easy_cleanup(curl_);
  }
  // The thread's handle with every option back at its default (its
  // connection stays) and its next request under `check`, or null when
  // none can be made.
  CURL* Fresh(ConnectionCheck check) {
    if (!curl_) {
      curl_ = curl_easy_init();
    } else {
      curl_easy_reset(curl_);
    }
    if (curl_) guard_.Guard(curl_, check);
    return curl_;
  }

 private:
  ConnectionGuard guard_;  // the handle's sockets close before it goes
  CURL* curl_ = nullptr;
};

CURL* RequestHandle(ConnectionCheck check) {
  static thread_local ThreadHandle handle;
  return handle.Fresh(check);
}

}  // namespace

size_t WriteToStringCallback(void* data, size_t size, size_t count, void* reply) {
  size_t bytes = size * count;
  static_cast<std::string*>(reply)->append(static_cast<const char*>(data), bytes);
  return bytes;
}

int RpcPost(const char* url, std::string body, std::string* reply, int timeoutSeconds,
            ConnectionCheck check) {
  if (!CurlReady()) return CURLE_FAILED_INIT;
  CURL* curl = RequestHandle(check);
  if (!curl) return CURLE_FAILED_INIT;
  curl_slist* headers = curl_slist_append(nullptr, "content-type:application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
  CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  return code;
}

int RpcGet(const char* url, std::string* reply, int timeoutSeconds, ConnectionCheck check) {
  if (!CurlReady()) return CURLE_FAILED_INIT;
  CURL* curl = RequestHandle(check);
  if (!curl) return CURLE_FAILED_INIT;
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
  return curl_easy_perform(curl);
}

int DownloadToFile(const char* url, const char* path) {
  if (!CurlReady()) {
    std::printf("init libcurl failed.\n");
    return -1;
  }
  int result = -1;
  CURL* curl = curl_easy_init();
  std::FILE* file = nullptr;
  if (curl) file = winapi::crt::fopen(path, "wb");
  if (file) {
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, nullptr);  // fwrite into the file
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
      result = 0;
    else
      std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(code));
    std::fclose(file);
  }
  if (curl) curl_easy_cleanup(curl);
  return result;
}

int UploadFile(const char* url, const char* filePath, std::string* reply) {
  if (!CurlReady()) return -1;
  CURL* curl = curl_easy_init();
  if (!curl) return -1;
  curl_mime* form = curl_mime_init(curl);
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, "file");
  CURLcode code = curl_mime_filedata(part, winapi::PosixPathFromAnsi(filePath).c_str());
  if (code == CURLE_OK) {
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
    code = curl_easy_perform(curl);
  }
  curl_easy_cleanup(curl);
  curl_mime_free(form);
  return code;
}
