// The MFC/ATL string class over UTF-16 text, with the members the client
// uses. Positions and lengths are in UTF-16 units; out-of-range arguments
// are clamped, never read or written past the text.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <string>
#include <string_view>

#include "winapi/text.h"
#include "winapi/types.h"
#include "winapi/wformat.h"
#include "winapi/wslice.h"

class CStringW {
 public:
  CStringW() = default;
  CStringW(const WCHAR* text) : text_(text ? text : u"") {}
  CStringW(const WCHAR* text, int length) : text_(text ? text : u"", text ? Clamp(length) : 0) {}
  // Narrow text is in the ANSI code page.
  CStringW(const char* text) : text_(text ? winapi::FromAnsi(text) : std::u16string()) {}
  CStringW(WCHAR c, int repeat = 1) : text_(Clamp(repeat), c) {}
  CStringW(std::u16string text) : text_(std::move(text)) {}

  operator const WCHAR*() const { return text_.c_str(); }
  const WCHAR* GetString() const { return text_.c_str(); }
  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  WCHAR GetAt(int index) const { return index >= 0 && index < GetLength() ? text_[index] : 0; }

  // -1 when not found.
  int Find(WCHAR c, int start = 0) const { return winapi::FindIn(text_, c, Clamp(start)); }
  int Find(const WCHAR* part, int start = 0) const {
    return part ? winapi::FindIn(text_, part, Clamp(start)) : -1;
  }
  int ReverseFind(WCHAR c) const { return winapi::ReverseFindIn(text_, c); }

  CStringW Left(int count) const { return CStringW(winapi::Slice(text_, 0, Clamp(count))); }
  CStringW Right(int count) const { return CStringW(winapi::LastUnits(text_, Clamp(count))); }
  CStringW Mid(int first) const { return CStringW(winapi::Slice(text_, Clamp(first))); }
  CStringW Mid(int first, int count) const {
    return CStringW(winapi::Slice(text_, Clamp(first), Clamp(count)));
  }

  // printf-style, with the conversions of winapi/wformat.h.
  void Format(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    text_ = format ? winapi::FormatWideV(format, args) : std::u16string();
    va_end(args);
  }

  // A writable buffer of at least minLength characters and a NUL; after
  // writing, ReleaseBuffer takes the text up to its first NUL (or newLength).
  WCHAR* GetBuffer(int minLength = 0) {
    if (static_cast<size_t>(Clamp(minLength)) > text_.size()) text_.resize(Clamp(minLength));
    return text_.data();
  }
  void ReleaseBuffer(int newLength = -1) {
    size_t end = newLength < 0 ? text_.find(u'\0') : std::min(Clamp(newLength), text_.size());
    if (end != std::u16string::npos) text_.resize(end);
  }

  CStringW& operator+=(const CStringW& other) {
    text_ += other.text_;
    return *this;
  }
  CStringW& operator+=(const WCHAR* other) {
    if (other) text_ += other;
    return *this;
  }
  CStringW& operator+=(WCHAR c) {
    text_ += c;
    return *this;
  }
  friend CStringW operator+(CStringW a, const CStringW& b) { return a += b; }
  friend CStringW operator+(CStringW a, const WCHAR* b) { return a += b; }
  friend CStringW operator+(const WCHAR* a, const CStringW& b) { return CStringW(a) += b; }
  friend bool operator==(const CStringW& a, const CStringW& b) { return a.text_ == b.text_; }
  friend bool operator==(const CStringW& a, const WCHAR* b) { return a.text_ == (b ? b : u""); }
  friend bool operator!=(const CStringW& a, const CStringW& b) { return !(a == b); }
  friend bool operator!=(const CStringW& a, const WCHAR* b) { return !(a == b); }
  int Compare(const WCHAR* other) const { return text_.compare(other ? other : u""); }

  const std::u16string& str() const { return text_; }

 private:
  static size_t Clamp(int value) { return value < 0 ? 0 : static_cast<size_t>(value); }

  std::u16string text_;
};

typedef CStringW CString;
