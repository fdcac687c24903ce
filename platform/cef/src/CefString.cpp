/*
 * Converts CefString's UTF-16 text_ to and from UTF-8 through the winapi helpers, and to and from
 * wide strings by joining or splitting surrogate pairs.
 */
#include "include/internal/cef_string.h"
#include "winapi/text.h"

std::string CefString::ToString() const { return winapi::ToUtf8(text_); }

void CefString::FromString(std::string_view utf8) { text_ = winapi::FromUtf8(utf8); }

std::wstring CefString::ToWString() const {
  std::wstring out;
  out.reserve(text_.size());
  for (size_t i = 0; i < text_.size(); ++i) {
    char32_t unit = text_[i];
    // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. A lone surrogate is copied as it is.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text_.size() && text_[i + 1] >= 0xDC00 &&
        text_[i + 1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text_[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(static_cast<wchar_t>(unit));
  }
  return out;
}

void CefString::FromWString(const std::wstring& text) {
  text_.clear();
  text_.reserve(text.size());
  for (wchar_t ch : text) {
    auto code = static_cast<char32_t>(ch);
    if (code >= 0x10000 && code <= 0x10FFFF) {
      code -= 0x10000;
      text_.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      text_.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      // Values above 0x10FFFF become U+FFFD. BMP values, lone surrogates included, are stored as
      // one unit.
      text_.push_back(code > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(code));
    }
  }
}
