/*
 * Turns skin attribute text into colours, rectangles, sizes, integers, flags and name/value pairs.
 * The number-based parsers share Numbers, which pulls every decimal integer out of the text
 * whatever the separators, so missing values become zero rather than errors.
 */
#include "Attributes.h"

#include <cstdlib>

namespace DuiLib {
namespace {

// Scans for signed decimal integers and steps one character past anything strtol cannot start a
// number at; e.g. "2, 4,x6" gives 2, 4, 6. Non-ASCII code units become spaces so the narrow strtol
// never sees them.
std::vector<long> Numbers(const std::u16string& value) {
  std::vector<long> numbers;
  std::string ascii;
  for (char16_t c : value) ascii += (c < 0x80) ? static_cast<char>(c) : ' ';
  const char* p = ascii.c_str();
  while (*p) {
    char* end = nullptr;
    long n = std::strtol(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    numbers.push_back(n);
    p = end;
  }
  return numbers;
}

}  // namespace

// Hex digits are shifted in four bits at a time, and six digits get an opaque alpha added, so
// "#FF0000" gives 0xFFFF0000 while "#80FF0000" keeps alpha 0x80. Any non-hex character, or a
// missing prefix, yields 0.
DWORD ParseColor(const std::u16string& value) {
  std::u16string hex = value;
  if (!hex.empty() && hex[0] == u'#')
    hex = hex.substr(1);
  else if (hex.size() > 2 && hex[0] == u'0' && (hex[1] == u'x' || hex[1] == u'X'))
    hex = hex.substr(2);
  else
    return 0;
  DWORD color = 0;
  for (char16_t c : hex) {
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return 0;
    color = (color << 4) | static_cast<DWORD>(digit);
  }
  if (hex.size() == 6) color |= 0xFF000000u;
  return color;
}

RECT ParseRect(const std::u16string& value) {
  std::vector<long> n = Numbers(value);
  // Pads with zeros so a short list like "1,2" gives {1,2,0,0}; numbers past the fourth are
  // ignored.
  n.resize(4, 0);
  return RECT{static_cast<LONG>(n[0]), static_cast<LONG>(n[1]), static_cast<LONG>(n[2]),
              static_cast<LONG>(n[3])};
}

SIZE ParseSize(const std::u16string& value) {
  std::vector<long> n = Numbers(value);
  n.resize(2, 0);
  return SIZE{static_cast<LONG>(n[0]), static_cast<LONG>(n[1])};
}

int ParseInt(const std::u16string& value) {
  std::vector<long> n = Numbers(value);
  return n.empty() ? 0 : static_cast<int>(n[0]);
}

// Only the exact texts "true" and "1" count as true; "TRUE" or "yes" are false.
bool ParseBool(const std::u16string& value) { return value == u"true" || value == u"1"; }

// Stops at the first malformed pair and returns the pairs read so far, so a value cannot contain
// its own quote character; e.g. file='a.png' source="0,0,8,8" gives two pairs.
std::vector<std::pair<std::u16string, std::u16string>> ParseAttributeList(LPCWSTR list) {
  std::vector<std::pair<std::u16string, std::u16string>> result;
  if (!list) return result;
  const char16_t* p = list;
  while (*p) {
    while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n') ++p;
    std::u16string name;
    while (*p && *p != u'=' && *p != u' ') name += *p++;
    while (*p == u' ') ++p;
    if (*p != u'=') break;
    ++p;
    while (*p == u' ') ++p;
    char16_t quote = *p;
    if (quote != u'"' && quote != u'\'') break;
    ++p;
    std::u16string value;
    while (*p && *p != quote) value += *p++;
    if (*p != quote) break;
    ++p;
    result.emplace_back(name, value);
  }
  return result;
}

}  // namespace DuiLib
