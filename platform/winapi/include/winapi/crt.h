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
// (the NUL device opens). "x" after "w" creates a new file only: a name
// already taken, by a link too, fails with EEXIST and is never followed.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);
errno_t _wfopen_s(FILE** file, const WCHAR* path, const WCHAR* mode);
errno_t fopen_s(FILE** file, const char* path, const char* mode);

// Low-level files, opened as _wfopen opens them. The sharing mode is not
// enforced. A file that _wsopen_s creates gets the permissions of pmode
// (_S_IREAD, _S_IWRITE) for its owner only: group and others get none.
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
errno_t _wsopen_s(int* fd, const WCHAR* path, int openFlags, int shareFlags, int permissions);
// The bytes written, or -1 with errno.
int _write(int fd, const void* buffer, unsigned int count);
int _close(int fd);
// The descriptor of an open stream, and a stream over an open descriptor
// (which the stream then owns: fclose closes both).
int _fileno(FILE* file);
FILE* _fdopen(int fd, const char* mode);
// A file's status, as far as this system reads it. st_mode holds the file's
// type and permission bits: its owner's (0700) and, where the Windows
// runtime copies those, its group's and everyone else's (0077). 0, or -1
// with errno.
struct _stat {
  unsigned short st_mode;
};
int _fstat(int fd, struct _stat* status);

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
