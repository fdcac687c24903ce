// The registry, read-only. The keys the client reads to find the user's
// default web browser are answered from the desktop:
//   HKEY_CURRENT_USER\Software\Microsoft\Windows\Shell\Associations
//     \UrlAssociations\{Ftp,Http,Https}\UserChoice  "Progid" = the browser's
//     desktop file id (e.g. "firefox-esr.desktop"), as xdg-settings reports it;
//   HKEY_CLASSES_ROOT\<desktop file id>\shell\open\command  (default) =
//     "Z:\usr\bin\browser" "%1": the program of the desktop file's Exec line
//     (looked up on PATH) in quotes, then its arguments with the URL field
//     codes as "%1".
// Without a default browser these keys do not exist. Nothing else exists.
#pragma once

#include "winapi/types.h"

typedef DWORD REGSAM;
typedef HKEY* PHKEY;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003)

#define KEY_QUERY_VALUE 0x0001
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

// Results are Windows error codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_MORE_DATA when the buffer is too small (the
// size it needs is then in *dataSize), ERROR_INVALID_HANDLE,
// ERROR_INVALID_PARAMETER.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// A null or empty value name reads the key's default value. String values
// come with their NUL, and *dataSize counts it.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
LONG RegCloseKey(HKEY key);

// The shell's one-call form: open subKey under key and read one value.
LONG SHGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, LPDWORD type, LPVOID data,
                 LPDWORD dataSize);
