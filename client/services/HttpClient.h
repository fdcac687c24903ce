// Blocking HTTP helpers over libcurl's easy interface. Each call makes its own
// transfer handle, performs one transfer on the calling thread and keeps no
// state. The HTTP status is never examined: an error page is a reply.
#pragma once

#include <cstddef>
#include <string>

#include "TextConversions.h"

// Result of HttpPost for a body that does not fit the 1024-byte body buffer
// (libcurl's CURLE_BAD_FUNCTION_ARGUMENT); nothing is sent then.
constexpr int kPostBodyTooLong = 43;
// The body buffer holds the body and its terminating NUL.
constexpr size_t kPostBodyBufferSize = 1024;

// GET into reply (appended to). Returns libcurl's result code, 2 when no
// transfer handle can be made.
int HttpGet(const std::string& url, std::string& reply, int timeoutSeconds);

// POST with JSON headers into reply (appended to). Returns libcurl's result
// code, 2 when no transfer handle can be made, kPostBodyTooLong when the body
// is longer than 1023 bytes.
int HttpPost(const std::string& url, std::string body, std::string& reply, int timeoutSeconds);

// Bounds of HttpDownloadToFile, whose address comes from the server: the
// transfer may neither hang its caller nor fill the disk.
struct DownloadBounds {
  long connectTimeoutSeconds;
  long stallSeconds;  // less than a byte a second for this long ends it
  long totalSeconds;
  long long maxBytes;
};
// Fit for the school picture.
constexpr DownloadBounds kPictureDownloadBounds = {10, 10, 60, 16LL << 20};

// GET into the file at path (ANSI code page) over http or https only, within
// the bounds. 0 on success, -1 on failure.
int HttpDownloadToFile(const char* url, const char* path,
                       const DownloadBounds& bounds = kPictureDownloadBounds);

// Probes the build's probe address: 0 when the network is usable.
int CheckNetwork();
// The same probe against another address (host[:port], plain HTTP).
int CheckNetworkAt(const char* probeAddress);

size_t WriteToStringCallback(void* data, size_t size, size_t count, void* userData);
size_t WriteToFileCallback(void* data, size_t size, size_t count, void* userData);
