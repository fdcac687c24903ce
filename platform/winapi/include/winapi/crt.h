// The C runtime's file calls on Windows paths. Wide paths are UTF-16, narrow
// ones are in the ANSI code page, both in either path form. The narrow
// fopen and remove of the C library take POSIX paths only; code that hands
// them Windows paths uses the ones in winapi::crt, e.g.
// `using winapi::crt::fopen;` in its own namespace.
#pragma once

#include <cstdio>

#include "winapi/types.h"

typedef int errno_t;

// Modes as the Windows runtime has them ("rb", "rb+", "wb", "wb+", "a",
// "ab+", ...); 't' and 'b' make no difference here. Only files open, never
// blocking: a pipe, socket, device or folder at the name fails with EACCES
// (the NUL device opens).
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);
errno_t _wfopen_s(FILE** file, const WCHAR* path, const WCHAR* mode);
errno_t fopen_s(FILE** file, const char* path, const char* mode);

// mode 0: exists; 2: writable; 4: readable; 6: both. 0 or -1 with errno.
int _access(const char* path, int mode);
int _waccess(const WCHAR* path, int mode);
int _mkdir(const char* path);
int _wmkdir(const WCHAR* path);
int _rmdir(const char* path);
int _wrmdir(const WCHAR* path);
int _wremove(const WCHAR* path);
int _unlink(const char* path);
int _wunlink(const WCHAR* path);

namespace winapi::crt {
FILE* fopen(const char* path, const char* mode);
int remove(const char* path);
}  // namespace winapi::crt
