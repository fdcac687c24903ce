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
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE for anything
// else, plus FILE_ATTRIBUTE_READONLY when the caller may not write to it. A
// link (the path's last name) is not followed: it is FILE_ATTRIBUTE_REPARSE_POINT
// alone, never a folder, whatever it leads to.
DWORD GetFileAttributesW(LPCWSTR path);

// Creates one folder (its parent must exist); ERROR_ALREADY_EXISTS when the
// name is taken. The security attributes are ignored.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES securityAttributes);
// Removes an empty folder; ERROR_DIR_NOT_EMPTY otherwise.
BOOL RemoveDirectoryW(LPCWSTR path);
// Deletes a file; a folder is refused with ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR path);

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

// Renames a file or folder in one step. An existing target is replaced only
// with MOVEFILE_REPLACE_EXISTING (else ERROR_ALREADY_EXISTS); a file moved to
// another file system is copied and then deleted only with
// MOVEFILE_COPY_ALLOWED (else ERROR_NOT_SAME_DEVICE), and even then the
// target appears whole or not at all. MOVEFILE_WRITE_THROUGH returns only once
// the file's content and its new name are on the disk, so after a power cut
// the target holds its old content or the new one. Other flags are ignored.
BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags);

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

// Listing a folder. The pattern's last element may hold the wildcards "*"
// and "?" (matched without regard to ASCII case; "*.*" matches every name);
// a wildcard in a folder element matches nothing (ERROR_INVALID_NAME). A
// pattern without wildcards finds the entry of that path itself. "." and
// ".." are listed as on Windows. Names too long for cFileName are skipped.
// Entries carry the attributes GetFileAttributesW gives them: a link is
// FILE_ATTRIBUTE_REPARSE_POINT, so a walk that descends into folders never
// follows one; deleting it with DeleteFileW removes the link alone.
typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW findData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);
BOOL FindClose(HANDLE find);

// Drives: Z: is the only one, a fixed drive. "Z:" alone names the current
// folder, as a drive without a folder does on Windows; "Z:\" the POSIX root.
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_FIXED 3
DWORD GetLogicalDrives();
// "Z:\" and an empty string; the length without the final NUL, or the size
// needed when the buffer is too small.
DWORD GetLogicalDriveStringsW(DWORD bufferLength, LPWSTR buffer);
UINT GetDriveTypeW(LPCWSTR rootPath);

// Free space of the file system that holds the folder (a null folder: the
// current one). Any output pointer may be null.
BOOL GetDiskFreeSpaceExW(LPCWSTR folder, PULARGE_INTEGER freeBytesForCaller,
                         PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes);
// The same in clusters: one cluster is one block of the file system, one
// sector its size in bytes (sectors per cluster is 1). Cluster counts above
// 32 bits are cut to 0xFFFFFFFF.
BOOL GetDiskFreeSpaceW(LPCWSTR rootPath, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters);
