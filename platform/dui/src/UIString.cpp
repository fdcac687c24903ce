/*
 * A wide string class over a UTF-16 buffer with MFC-style editing, comparing, slicing and
 * formatting. Index and slice arguments are bounds-checked instead of trusted. Null text pointers
 * act as empty text. Case folding covers ASCII and a few fixed letter blocks.
 */
#include "dui/UIString.h"

#include <algorithm>

#include "winapi/wslice.h"

namespace DuiLib {
namespace {

WCHAR ToLower(WCHAR c) {
  // Apart from ASCII, capitals in the Latin-1, basic Greek and basic Cyrillic blocks fold by the
  // same offset of 32; the multiplication sign is left alone.
  if (c >= u'A' && c <= u'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 32;
  return c;
}

WCHAR ToUpper(WCHAR c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  // Final sigma is skipped because it has no capital at offset 32.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return c - 32;
  return c;
}

}  // namespace

CDuiString::CDuiString(LPCWSTR text, int length) { Assign(text, length); }

CDuiString& CDuiString::operator=(LPCWSTR text) {
  Assign(text);
  return *this;
}

CDuiString& CDuiString::operator=(WCHAR ch) {
  text_.assign(1, ch);
  return *this;
}

WCHAR CDuiString::GetAt(int index) const {
  // An index out of range reads as 0 instead of failing.
  return index >= 0 && index < GetLength() ? text_[index] : 0;
}

void CDuiString::SetAt(int index, WCHAR ch) {
  // Writes out of range are ignored.
  if (index >= 0 && index < GetLength()) text_[index] = ch;
}

void CDuiString::Append(LPCWSTR text) {
  if (text) text_.append(text);
}

void CDuiString::Assign(LPCWSTR text, int length) {
  if (!text) {
    text_.clear();
    return;
  }
  size_t available = winapi::WideLength(text);
  // A negative length takes the whole text, and a longer one is cut to the text's length, e.g.
  // "abc" with length 5 copies 3 units.
  size_t n = length < 0 ? available : std::min(available, static_cast<size_t>(length));
  text_.assign(text, n);
}

CDuiString CDuiString::operator+(const CDuiString& other) const {
  CDuiString result(*this);
  result.text_ += other.text_;
  return result;
}

CDuiString CDuiString::operator+(LPCWSTR text) const {
  CDuiString result(*this);
  result.Append(text);
  return result;
}

CDuiString CDuiString::operator+(WCHAR ch) const {
  CDuiString result(*this);
  result.text_.push_back(ch);
  return result;
}

const CDuiString& CDuiString::operator+=(const CDuiString& other) {
  text_ += other.text_;
  return *this;
}

const CDuiString& CDuiString::operator+=(LPCWSTR text) {
  Append(text);
  return *this;
}

const CDuiString& CDuiString::operator+=(WCHAR ch) {
  text_.push_back(ch);
  return *this;
}

int CDuiString::Compare(LPCWSTR text) const {
  std::u16string_view other = text ? std::u16string_view(text) : std::u16string_view();
  int rc = std::u16string_view(text_).compare(other);
  // The result is folded to -1, 0 or 1; a null text compares as empty.
  return rc < 0 ? -1 : rc > 0 ? 1 : 0;
}

int CDuiString::CompareNoCase(LPCWSTR text) const {
  std::u16string_view other = text ? std::u16string_view(text) : std::u16string_view();
  size_t n = std::min(text_.size(), other.size());
  for (size_t i = 0; i < n; ++i) {
    WCHAR a = ToLower(text_[i]);
    WCHAR b = ToLower(other[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (text_.size() == other.size()) return 0;
  // With equal common parts, the shorter text sorts first, e.g. "ab" comes before "ABC".
  return text_.size() < other.size() ? -1 : 1;
}

void CDuiString::MakeUpper() { std::transform(text_.begin(), text_.end(), text_.begin(), ToUpper); }

void CDuiString::MakeLower() { std::transform(text_.begin(), text_.end(), text_.begin(), ToLower); }

// Finding and slicing are shared with CStringW (winapi/wslice.h). Here a
// negative length means none (Left, Right) or the rest (Mid), a negative
// start position is the text's start, and Find from a negative position or
// past the end finds nothing.
CDuiString CDuiString::Left(int length) const {
  return CDuiString(winapi::Slice(text_, 0, std::max(length, 0)));
}

CDuiString CDuiString::Mid(int position, int length) const {
  // A negative length means the rest of the text.
  size_t count = length < 0 ? std::u16string::npos : static_cast<size_t>(length);
  return CDuiString(winapi::Slice(text_, std::max(position, 0), count));
}

CDuiString CDuiString::Right(int length) const {
  return CDuiString(winapi::LastUnits(text_, std::max(length, 0)));
}

int CDuiString::Find(WCHAR ch, int position) const {
  // A negative start finds nothing instead of searching from 0.
  return position < 0 ? -1 : winapi::FindIn(text_, ch, position);
}

int CDuiString::Find(LPCWSTR text, int position) const {
  return !text || position < 0 ? -1 : winapi::FindIn(text_, text, position);
}

int CDuiString::ReverseFind(WCHAR ch) const { return winapi::ReverseFindIn(text_, ch); }

int CDuiString::Replace(LPCWSTR from, LPCWSTR to) {
  // An empty pattern replaces nothing, since it would match at every position.
  if (!from || !*from) return 0;
  std::u16string_view f(from);
  std::u16string_view t = to ? std::u16string_view(to) : std::u16string_view();
  int count = 0;
  size_t at = 0;
  while ((at = text_.find(f, at)) != std::u16string::npos) {
    text_.replace(at, f.size(), t);
    // The search resumes after the inserted text, so it is never matched again, e.g. "a" to "aa"
    // in "aa" gives "aaaa" and a count of 2.
    at += t.size();
    ++count;
  }
  return count;
}

int CDuiString::InnerFormat(LPCWSTR format, va_list args) {
  text_ = winapi::FormatWideV(format, args);
  // Returns the new length in UTF-16 units.
  return GetLength();
}

int CDuiString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = InnerFormat(format, args);
  va_end(args);
  return n;
}

// Builds the text through the same formatter as Format.
int CDuiString::SmallFormat(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = InnerFormat(format, args);
  va_end(args);
  return n;
}

}  // namespace DuiLib
