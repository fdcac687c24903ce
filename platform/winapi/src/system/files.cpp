/*
 * Maps common file-system calls onto POSIX. Each path goes through MapPathArgument, the matching
 * POSIX call runs, and errno becomes a Windows error; a few errno values are translated by hand
 * where callers expect a particular code. Module queries are answered only for the program itself,
 * whose handle is the address of a private static.
 */
#include "winapi/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "mapped_path.h"
#include "winapi/errors.h"
#include "winapi/paths.h"

using winapi::ErrorFromErrno;
using winapi::MapPathArgument;

DWORD GetFileAttributesW(LPCWSTR path) {
  std::string posix;
  if (!MapPathArgument(path, posix)) return INVALID_FILE_ATTRIBUTES;
  struct stat info;
  // lstat reports a link itself, so a link yields only FILE_ATTRIBUTE_REPARSE_POINT, with no
  // folder or read-only bit.
  if (lstat(posix.c_str(), &info) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISLNK(info.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Read-only comes from whether this process may write the path, not from the mode bits alone.
  if (access(posix.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  std::string posix;
  if (!MapPathArgument(path, posix)) return FALSE;
  // The new folder's mode is 0777 narrowed by the process umask.
  if (mkdir(posix.c_str(), 0777) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string posix;
  if (!MapPathArgument(path, posix)) return FALSE;
  if (rmdir(posix.c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string posix;
  if (!MapPathArgument(path, posix)) return FALSE;
  if (unlink(posix.c_str()) != 0) {
    // Deleting a folder with DeleteFileW gives ERROR_ACCESS_DENIED rather than the POSIX EISDIR
    // mapping.
    SetLastError(errno == EISDIR ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  return winapi::CopyOutOrNeeded(winapi::WindowsPath(cwd), buffer, bufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  std::string posix;
  if (!MapPathArgument(path, posix)) return FALSE;
  if (chdir(posix.c_str()) != 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND
                 : errno == ENOTDIR ? ERROR_DIRECTORY
                                    : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

namespace {
// The program's module handle: any unique non-null value will do.
int g_programModule;
// The address of a private static is unique and never null.
HMODULE ProgramModule() { return reinterpret_cast<HMODULE>(&g_programModule); }
}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  // Only a null name, meaning the program itself, is found.
  if (!moduleName) return ProgramModule();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (module && module != ProgramModule()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  char target[PATH_MAX];
  // readlink adds no NUL and may cut the path short, so one byte is held back and n gives the
  // length.
  ssize_t n = readlink("/proc/self/exe", target, sizeof target - 1);
  if (n < 0) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  std::u16string path = winapi::WindowsPath(std::string_view(target, static_cast<size_t>(n)));
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // When the buffer is too small the path is cut and NUL-terminated: a 20-character path with size
  // 10 copies 9 characters plus NUL and returns 10 with ERROR_INSUFFICIENT_BUFFER.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), (size - 1) * sizeof(char16_t));
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  // On success the copy includes the NUL, the return value excludes it, and the last error is
  // cleared.
  std::memcpy(fileName, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
