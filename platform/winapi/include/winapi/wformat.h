// Bounded printf-style formatting into UTF-16 buffers. Conversions: %s (a
// UTF-16 text), %S and %hs (a narrow text in the ANSI code page), %c, %d, %i,
// %u, %x, %X, %o, %f, %e, %g, %p and %%, with flags, width, precision and the
// l, ll, h and z sizes. The output never runs past the buffer and is always
// NUL-terminated when the buffer holds at least one character.
#pragma once

#include <cstdarg>
#include <string>

#include "winapi/types.h"

namespace winapi {

// The whole formatted text, unbounded.
std::u16string FormatWideV(const WCHAR* format, va_list args);
std::u16string FormatWide(const WCHAR* format, ...);

}  // namespace winapi

// Formats into buffer[count]. Returns the number of characters written
// (without the NUL), or -1 when the text did not fit; then the buffer holds
// the text cut to count - 1 characters.
int swprintf_s(WCHAR* buffer, size_t count, const WCHAR* format, ...);
int vswprintf_s(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
