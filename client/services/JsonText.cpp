#include "JsonText.h"

#include <windows.h>

#include <string>

namespace {

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int HexValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  if (c <= u'F') return c - u'A' + 10;
  return c - u'a' + 10;
}

// Non-ASCII escapes written as the characters themselves. The parser would
// refuse the whole reply for an escaped lone surrogate; resolved here, it
// only turns its own value's character into the replacement. An escaped NUL
// becomes the replacement character too: the parser's texts end at a NUL, so
// a value of "logout", an escaped NUL and more would otherwise read "logout".
std::u16string ResolveNonAsciiAndNulEscapes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c != u'\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    if (text[i + 1] == u'u' && i + 5 < text.size() && IsHexDigit(text[i + 2]) &&
        IsHexDigit(text[i + 3]) && IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5])) {
      char16_t unit =
          static_cast<char16_t>((HexValue(text[i + 2]) << 12) | (HexValue(text[i + 3]) << 8) |
                                (HexValue(text[i + 4]) << 4) | HexValue(text[i + 5]));
      if (unit >= 0x80 || unit == 0) {
        out += unit == 0 ? u'\uFFFD' : unit;
        i += 5;
        continue;
      }
    }
    // Any other escape stays as it is, its second character included, so that
    // an escaped backslash is never taken for the start of an escape.
    out += c;
    out += text[i + 1];
    ++i;
  }
  return out;
}

}  // namespace

JsonTree ParseJsonText(std::u16string_view text) {
  std::string utf8 = winapi::ToUtf8(ResolveNonAsciiAndNulEscapes(text));
  return JsonTree(cJSON_Parse(utf8.c_str()), cJSON_Delete);
}
