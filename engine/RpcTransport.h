// HTTP transport of the engine's requests, over libcurl. Every request uses
// a new handle and connection. The result is libcurl's code; the engine acts
// on the reply text alone, which stays empty when nothing came back.
#pragma once

#include <cstddef>
#include <string>

// libcurl write function: appends size * count bytes to the std::string at
// `reply`.
size_t WriteToStringCallback(void* data, size_t size, size_t count, void* reply);

// POSTs `body` as JSON to `url`, appends the reply to *reply, and then
// releases libcurl's global state.
int RpcPost(const char* url, std::string body, std::string* reply, int timeoutSeconds);

// GETs `url` into *reply. Writes no protocol trace: the address may carry
// the RPC secret.
int RpcGet(const char* url, std::string* reply, int timeoutSeconds);

// Writes the resource at `url` into a new file at `path` (either path form,
// ANSI code page). 0 on success, -1 on every failure.
int DownloadToFile(const char* url, const char* path);

// POSTs the file at `filePath` as a multipart form with one part "file" and
// appends the reply to *reply. 0 on success, libcurl's code on a failed
// transfer, -1 when no handle can be made.
int UploadFile(const char* url, const char* filePath, std::string* reply);
