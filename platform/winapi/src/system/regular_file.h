// Opening what must be a file. A pipe, socket or device planted at a file's
// name would block an open or a read for ever, and a folder opens for
// reading on POSIX: none of them is what a Windows program finds there.
#pragma once

#include <sys/types.h>

#include <string>

namespace winapi {

// open(2) of a POSIX path with `flags` (O_CLOEXEC added), done without
// blocking and refused with EACCES unless the path names a regular file.
// The descriptor returned blocks again as usual; -1 with errno on failure.
int OpenRegularFile(const std::string& posix, int flags, mode_t mode = 0666);

}  // namespace winapi
