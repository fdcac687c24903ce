#include "RpcTransport.h"

#include <curl/curl.h>

#include <cstdio>

#include "winapi/crt.h"
#include "winapi/paths.h"

namespace {

// libcurl's global state is set up once for the process and kept: ending it
// after a request is unsafe while another thread of the process uses libcurl.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  return ready;
}

}  // namespace

size_t WriteToStringCallback(void* data, size_t size, size_t count, void* reply) {
  size_t bytes = size * count;
  static_cast<std::string*>(reply)->append(static_cast<const char*>(data), bytes);
  return bytes;
}

int RpcPost(const char* url, std::string body, std::string* reply, int timeoutSeconds) {
  if (!CurlReady()) return CURLE_FAILED_INIT;
  CURL* curl = curl_easy_init();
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
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  return code;
}

int RpcGet(const char* url, std::string* reply, int timeoutSeconds) {
  if (!CurlReady()) return CURLE_FAILED_INIT;
  CURL* curl = curl_easy_init();
  if (!curl) return CURLE_FAILED_INIT;
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return code;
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
