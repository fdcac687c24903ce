/*
 * Windows wide-string routines over 16-bit WCHAR text, with behaviour pinned to fixed locales.
 * Comparison and search work unit by unit with ASCII-only case folding. The _s copies report
 * errors through return codes and empty the buffer on failure. The number parsers clamp to their
 * type's range and set errno, and case mapping uses the C.UTF-8 ctype tables, or the C locale when
 * those are missing.
 */
#include "winapi/wstring.h"

#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Space plus tab, line feed, vertical tab, form feed and carriage return.
bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

WCHAR FoldAscii(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// Locales that never change: the layer's text rules must not follow
// whatever locale a library sets for the process.
locale_t CLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}
locale_t UnicodeLocale() {
  // Built once; if C.UTF-8 cannot be loaded, case mapping uses the C locale instead.
  static locale_t locale = [] {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return utf8 ? utf8 : CLocale();
  }();
  return locale;
}

// Skips spaces, takes one optional sign, then decimal digits up to the first non-digit; a value
// out of range clamps to low or high with errno ERANGE. Stopping once value exceeds high + 1 keeps
// the sum from overflowing: with int limits, "-2147483648" reaches 2147483648, which is high + 1,
// so it continues and negates to low exactly.
long long ReadInteger(const WCHAR* text, long long low, long long high) {
  if (!text) {
    errno = EINVAL;
    return 0;
  }
  while (IsSpace(*text)) ++text;
  bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  long long value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10 + (*text - u'0');
    if (value > high + 1LL) {  // past both limits: stop counting
      errno = ERANGE;
      return negative ? low : high;
    }
  }
  if (negative) value = -value;
  if (value > high || value < low) {
    errno = ERANGE;
    return value > high ? high : low;
  }
  return value;
}

template <typename Transform>
DWORD MapCase(LPWSTR text, DWORD length, Transform transform) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) {
    WCHAR c = text[i];
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // halves of a pair stay as they are
    wint_t mapped = transform(static_cast<wint_t>(c), UnicodeLocale());
    // A mapping above 0xFFFF would need a surrogate pair, so the unit is kept as it was.
    if (mapped <= 0xFFFF) text[i] = static_cast<WCHAR>(mapped);
  }
  return length;
}

}  // namespace

size_t wcslen(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a < *b ? -1 : *a > *b ? 1 : 0;
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
  for (; count > 0; --count, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    // Stops at a shared terminator, so equal strings shorter than count compare as 0.
    if (!*a) break;
  }
  return 0;
}

// Only A to Z fold, so non-ASCII letters compare by raw value.
int _wcsicmp(const WCHAR* a, const WCHAR* b) {
  while (*a && FoldAscii(*a) == FoldAscii(*b)) ++a, ++b;
  WCHAR x = FoldAscii(*a), y = FoldAscii(*b);
  return x < y ? -1 : x > y ? 1 : 0;
}

const WCHAR* wcschr(const WCHAR* text, WCHAR c) {
  for (;; ++text) {
    // A search for 0 finds the terminator.
    if (*text == c) return text;
    if (!*text) return nullptr;
  }
}
WCHAR* wcschr(WCHAR* text, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(text), c)); }

const WCHAR* wcsrchr(const WCHAR* text, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++text) {
    if (*text == c) found = text;
    if (!*text) return found;
  }
}
WCHAR* wcsrchr(WCHAR* text, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(text), c)); }

const WCHAR* wcsstr(const WCHAR* text, const WCHAR* part) {
  size_t partLength = wcslen(part);
  for (; *text; ++text)
    if (wcsncmp(text, part, partLength) == 0) return text;
  // An empty part matches at the start of text, since a compare of count 0 is always equal.
  return partLength == 0 ? text : nullptr;
}
WCHAR* wcsstr(WCHAR* text, const WCHAR* part) {
  return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(text), part));
}

int wcsncpy_s(WCHAR* buffer, size_t size, const WCHAR* source, size_t count) {
  if (!buffer || size == 0) return EINVAL;
  if (!source) {
    buffer[0] = 0;
    return EINVAL;
  }
  size_t length = 0;
  while (length < count && source[length]) ++length;
  // Example: size 4 and source "hello": with _TRUNCATE the buffer gets "hel" and STRUNCATE is
  // returned; with any other count it is emptied and ERANGE returned.
  if (length >= size) {
    if (count != _TRUNCATE) {
      buffer[0] = 0;
      return ERANGE;
    }
    std::memcpy(buffer, source, (size - 1) * sizeof(WCHAR));
    buffer[size - 1] = 0;
    return STRUNCATE;
  }
  std::memcpy(buffer, source, length * sizeof(WCHAR));
  buffer[length] = 0;
  return 0;
}

int wcscpy_s(WCHAR* buffer, size_t size, const WCHAR* source) {
  if (!source) {
    if (buffer && size > 0) buffer[0] = 0;
    return EINVAL;
  }
  return wcsncpy_s(buffer, size, source, wcslen(source));
}

int wcscat_s(WCHAR* buffer, size_t size, const WCHAR* source) {
  if (!buffer || size == 0) return EINVAL;
  size_t used = 0;
  while (used < size && buffer[used]) ++used;
  if (used == size) {  // not terminated within its size
    buffer[0] = 0;
    return EINVAL;
  }
  // Copies into the space from the terminator on; a failure there empties the whole buffer, not
  // just the tail. Size 8 holding "abc" leaves 5 units, so "defg" fits and "defgh" fails with
  // ERANGE.
  int rc = wcscpy_s(buffer + used, size - used, source);
  if (rc != 0) buffer[0] = 0;
  return rc;
}

int _wtoi(const WCHAR* text) { return static_cast<int>(ReadInteger(text, INT_MIN, INT_MAX)); }

LONG _wtol(const WCHAR* text) { return static_cast<LONG>(ReadInteger(text, INT32_MIN, INT32_MAX)); }

double _wtof(const WCHAR* text) {
  if (!text) {
    errno = EINVAL;
    return 0;
  }
  while (IsSpace(*text)) ++text;
  std::string ascii;  // no number goes on past an ASCII character
  for (; *text > 0 && *text < 0x80; ++text) ascii.push_back(static_cast<char>(*text));
  // The C locale fixes '.' as the decimal point whatever locale the process has set.
  return strtod_l(ascii.c_str(), nullptr, CLocale());
}

DWORD CharLowerBuffW(LPWSTR text, DWORD length) { return MapCase(text, length, towlower_l); }

DWORD CharUpperBuffW(LPWSTR text, DWORD length) { return MapCase(text, length, towupper_l); }

int lstrlenW(LPCWSTR text) { return text ? static_cast<int>(wcslen(text)) : 0; }
