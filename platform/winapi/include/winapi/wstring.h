// The C runtime's wide-text functions for UTF-16 (WCHAR) text, as overloads
// of the C library's wchar_t ones. Buffer-writing calls take the buffer's
// size and never write past it.
#pragma once

#include <cstddef>

#include "winapi/types.h"

#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

size_t wcslen(const WCHAR* text);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
// Compares after lower-casing ASCII letters.
int _wcsicmp(const WCHAR* a, const WCHAR* b);
const WCHAR* wcschr(const WCHAR* text, WCHAR c);
WCHAR* wcschr(WCHAR* text, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* text, WCHAR c);
WCHAR* wcsrchr(WCHAR* text, WCHAR c);
const WCHAR* wcsstr(const WCHAR* text, const WCHAR* part);
WCHAR* wcsstr(WCHAR* text, const WCHAR* part);

// 0 on success. A text that does not fit leaves the buffer empty and gives
// ERANGE; wcsncpy_s with count _TRUNCATE cuts it instead (STRUNCATE).
// Null pointers or a zero size give EINVAL.
int wcscpy_s(WCHAR* buffer, size_t size, const WCHAR* source);
int wcscat_s(WCHAR* buffer, size_t size, const WCHAR* source);
int wcsncpy_s(WCHAR* buffer, size_t size, const WCHAR* source, size_t count);
template <size_t N>
int wcscpy_s(WCHAR (&buffer)[N], const WCHAR* source) {
  return wcscpy_s(buffer, N, source);
}
template <size_t N>
int wcscat_s(WCHAR (&buffer)[N], const WCHAR* source) {
  return wcscat_s(buffer, N, source);
}

// Leading white space skipped, an optional sign, then decimal digits up to
// the first other character; 0 when there are none. Values out of range
// saturate at the type's limits (and set errno to ERANGE).
int _wtoi(const WCHAR* text);
LONG _wtol(const WCHAR* text);
// Leading white space skipped, then the longest prefix that reads as a
// decimal (or hexadecimal, "inf", "nan") number, whatever the C locale's
// decimal point; 0 when there is none.
double _wtof(const WCHAR* text);

// Lower-cases `length` characters in place (Unicode letters of the basic
// plane); returns the number handled.
DWORD CharLowerBuffW(LPWSTR text, DWORD length);
DWORD CharUpperBuffW(LPWSTR text, DWORD length);

// 0 for a null text.
int lstrlenW(LPCWSTR text);
