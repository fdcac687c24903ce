// Files and folders on mapped-drive paths. Every call takes a path in either
// form (Z:\dir\file or /dir/file) with either separator. A null path fails
// with ERROR_INVALID_PARAMETER, a path of MAX_PATH characters or more with
// ERROR_FILENAME_EXCED_RANGE, a drive other than Z: with ERROR_PATH_NOT_FOUND.
#pragma once

#include "winapi/types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE for anything
// else, plus FILE_ATTRIBUTE_READONLY when the caller may not write to it.
DWORD GetFileAttributesW(LPCWSTR path);

// Creates one folder (its parent must exist); ERROR_ALREADY_EXISTS when the
// name is taken. The security attributes are ignored.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES securityAttributes);
// Removes an empty folder; ERROR_DIR_NOT_EMPTY otherwise.
BOOL RemoveDirectoryW(LPCWSTR path);
// Deletes a file; a folder is refused with ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR path);

// The current folder in the Windows form. Returns its length without the
// NUL, or, when the buffer is too small, the size it needs with the NUL
// (and the buffer is left alone).
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR path);

// The module handle of the program (null names the program too); other
// modules are not tracked and give null with ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// The program's full path in the Windows form. A buffer that is too small
// receives the path cut to size - 1 characters and a NUL; the result is then
// size and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
