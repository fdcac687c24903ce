#include "HttpClient.h"

#include <cstdio>
#include <cstring>

#include <curl/curl.h>
#include <windows.h>

#ifndef VELQUIN_PROBE_ADDRESS
#error "VELQUIN_PROBE_ADDRESS must be set by the build"
#endif

namespace {

const int kNoHandle = CURLE_FAILED_INIT;
const long kProbeConnectTimeoutMs = 200;
const long kProbeTimeoutMs = 1000;

// libcurl's global state is set up once for the process and kept: ending it
// after a request is unsafe while another thread of the process uses libcurl.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  return ready;
}

// Opens a file named by a narrow path in the ANSI code page.
FILE* OpenAnsiPath(const char* path, const WCHAR* mode) {
  std::u16string widePath = winapi::FromAnsi(path);
  return _wfopen(widePath.c_str(), mode);
}

// The download's file and the bytes it may still take.
struct CappedFile {
  FILE* file;
  curl_off_t room;
};

// A piece that would pass the cap is refused, which ends the transfer.
size_t WriteToCappedFile(void* data, size_t size, size_t count, void* userData) {
  auto* target = static_cast<CappedFile*>(userData);
  curl_off_t bytes = static_cast<curl_off_t>(size * count);
  if (bytes > target->room) return 0;
  target->room -= bytes;
  return WriteToFileCallback(data, size, count, target->file);
}

// Web schemes only, also on redirects (a "file://" address would copy a
// local file), and bounded in time; a size announced past the cap is
// refused before any byte is written.
bool SetDownloadBounds(CURL* curl, const DownloadBounds& bounds) {
  return curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, bounds.connectTimeoutSeconds) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, bounds.stallSeconds) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_TIMEOUT, bounds.totalSeconds) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                          static_cast<curl_off_t>(bounds.maxBytes)) == CURLE_OK;
}

}  // namespace

size_t WriteToStringCallback(void* data, size_t size, size_t count, void* userData) {
  size_t bytes = size * count;
  static_cast<std::string*>(userData)->append(static_cast<const char*>(data), bytes);
  return bytes;
}

size_t WriteToFileCallback(void* data, size_t size, size_t count, void* userData) {
  return fwrite(data, size, count, static_cast<FILE*>(userData));
}

int HttpGet(const std::string& url, std::string& reply, int timeoutSeconds) {
  if (!CurlReady()) return kNoHandle;
  CURL* curl = curl_easy_init();
  if (!curl) return kNoHandle;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return result;
}

int HttpPost(const std::string& url, std::string body, std::string& reply, int timeoutSeconds) {
  // libcurl sends the buffer as a NUL-terminated text, so the body and its
  // NUL must fit; a longer body is refused rather than cut.
  if (body.size() >= kPostBodyBufferSize) return kPostBodyTooLong;
  char bodyBuffer[kPostBodyBufferSize] = {};
  std::memcpy(bodyBuffer, body.c_str(), body.size() + 1);

  if (!CurlReady()) return kNoHandle;
  CURL* curl = curl_easy_init();
  if (!curl) return kNoHandle;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "content-type:application/json");
  headers = curl_slist_append(headers, "Accept:application/json");
  headers = curl_slist_append(headers, "charset:utf-8");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bodyBuffer);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  CURLcode result = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

int HttpDownloadToFile(const char* url, const char* path, const DownloadBounds& bounds) {
  if (!CurlReady()) {
    fputs("init libcurl failed.", stdout);
    return -1;
  }
  CURL* curl = curl_easy_init();
  if (!curl) return -1;
  FILE* file = OpenAnsiPath(path, u"wb");
  if (!file) {
    curl_easy_cleanup(curl);
    return -1;
  }
  CappedFile target = {file, static_cast<curl_off_t>(bounds.maxBytes)};
  if (curl_easy_setopt(curl, CURLOPT_URL, url) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToCappedFile) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target) != CURLE_OK ||
      !SetDownloadBounds(curl, bounds)) {
    fclose(file);
    curl_easy_cleanup(curl);
    return -1;
  }
  CURLcode result = curl_easy_perform(curl);
  fclose(file);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) {
    fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(result));
    return -1;
  }
  return 0;
}

int CheckNetwork() { return CheckNetworkAt(VELQUIN_PROBE_ADDRESS); }

int CheckNetworkAt(const char* probeAddress) {
  if (!CurlReady()) return kNoHandle;
  CURL* curl = curl_easy_init();
  if (!curl) return kNoHandle;
  std::string discarded;
  curl_easy_setopt(curl, CURLOPT_URL, probeAddress);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kProbeConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kProbeTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &discarded);
  CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return result;
}
