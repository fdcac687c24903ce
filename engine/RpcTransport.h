// HTTP transport of the engine's requests to aria2, over libcurl. The
// requests of one thread share one handle, which keeps its connection to
// aria2 open between them. The result is libcurl's code; the engine acts on
// the reply text alone, which stays empty when nothing came back.
#pragma once

#include <cstddef>
#include <string>

#include "ConnectionGuard.h"

// libcurl's global state, set up by the first call and kept for the process
// (ending it after a request is unsafe while another thread uses libcurl).
// False when it cannot be set up.
bool CurlReady();

// libcurl write function: appends size * count bytes to the std::string at
// `reply`.
size_t WriteToStringCallback(void* data, size_t size, size_t count, void* reply);

// The requests go straight to aria2's address, never through a proxy that
// the environment names, and out only once their connection passes `check`
// (ConnectionGuard.h).

// POSTs `body` as JSON to `url` and appends the reply to *reply.
int RpcPost(const char* url, std::string body, std::string* reply, int timeoutSeconds,
            ConnectionCheck check = nullptr);

// GETs `url` into *reply. Writes no protocol trace: the address may carry
// the RPC secret.
int RpcGet(const char* url, std::string* reply, int timeoutSeconds,
           ConnectionCheck check = nullptr);

// Writes the resource at `url` into a new file at `path` (either path form,
// ANSI code page). 0 on success, -1 on every failure.
int DownloadToFile(const char* url, const char* path);

// POSTs the file at `filePath` as a multipart form with one part "file" and
// appends the reply to *reply. 0 on success, libcurl's code on a failed
// transfer, -1 when no handle can be made.
int UploadFile(const char* url, const char* filePath, std::string* reply);
