// The framework's UTF-16 string class.
#pragma once

#include <cstdarg>
#include <string>

#include <windows.h>

namespace DuiLib {

// Thin wrapper over std::u16string: every accessor and operator works on text_, and operator
// LPCWSTR returns text_.c_str(), so LPCWSTR here is a pointer to char16_t.
class CDuiString {
 public:
  CDuiString() = default;
  // Builds a one-character string; because it is not explicit, a lone WCHAR converts implicitly
  // wherever a CDuiString is expected.
  CDuiString(WCHAR ch) : text_(1, ch) {}
  // Not explicit, so raw LPCWSTR arguments convert implicitly, which the free operator+ at the
  // bottom relies on.
  CDuiString(LPCWSTR text, int length = -1);
  CDuiString(const std::u16string& text) : text_(text) {}
  CDuiString(const CDuiString&) = default;
  CDuiString(CDuiString&&) noexcept = default;
  CDuiString& operator=(const CDuiString&) = default;
  CDuiString& operator=(CDuiString&&) noexcept = default;
  CDuiString& operator=(LPCWSTR text);
  CDuiString& operator=(WCHAR ch);

  void Empty() { text_.clear(); }
  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  WCHAR GetAt(int index) const;
  void SetAt(int index, WCHAR ch);
  void Append(LPCWSTR text);
  void Assign(LPCWSTR text, int length = -1);
  // The pointer stays valid only until text_ is next changed or the string is destroyed, as with
  // std::u16string::c_str.
  LPCWSTR GetData() const { return text_.c_str(); }
  operator LPCWSTR() const { return text_.c_str(); }
  const std::u16string& str() const { return text_; }

  // Read-only indexing through GetAt; there is no writable reference, so writes go through SetAt.
  WCHAR operator[](int index) const { return GetAt(index); }
  CDuiString operator+(const CDuiString& other) const;
  CDuiString operator+(LPCWSTR text) const;
  CDuiString operator+(WCHAR ch) const;
  const CDuiString& operator+=(const CDuiString& other);
  const CDuiString& operator+=(LPCWSTR text);
  const CDuiString& operator+=(WCHAR ch);

  // Comparisons with raw pointers go through Compare, while those with another CDuiString compare
  // text_ directly; both order by UTF-16 code unit.
  bool operator==(LPCWSTR text) const { return Compare(text) == 0; }
  bool operator!=(LPCWSTR text) const { return Compare(text) != 0; }
  bool operator<(LPCWSTR text) const { return Compare(text) < 0; }
  bool operator<=(LPCWSTR text) const { return Compare(text) <= 0; }
  bool operator>(LPCWSTR text) const { return Compare(text) > 0; }
  bool operator>=(LPCWSTR text) const { return Compare(text) >= 0; }
  bool operator==(const CDuiString& other) const { return text_ == other.text_; }
  bool operator!=(const CDuiString& other) const { return text_ != other.text_; }
  // Lets CDuiString serve as the key of a std::map or std::set.
  bool operator<(const CDuiString& other) const { return text_ < other.text_; }

  // Ordinal comparison of UTF-16 code units: <0, 0 or >0.
  int Compare(LPCWSTR text) const;
  // The same after lower-casing ASCII and Latin letters of both sides.
  int CompareNoCase(LPCWSTR text) const;

  void MakeUpper();
  void MakeLower();

  CDuiString Left(int length) const;
  CDuiString Mid(int position, int length = -1) const;
  CDuiString Right(int length) const;

  int Find(WCHAR ch, int position = 0) const;
  int Find(LPCWSTR text, int position = 0) const;
  int ReverseFind(WCHAR ch) const;
  int Replace(LPCWSTR from, LPCWSTR to);

  int Format(LPCWSTR format, ...);
  int SmallFormat(LPCWSTR format, ...);
  int InnerFormat(LPCWSTR format, va_list args);

 private:
  // The only state, so the defaulted copy and move members simply copy or move this string.
  std::u16string text_;
};

// Lets a raw pointer stand on the left of +: u"a" + s converts the pointer to a CDuiString and
// then uses the member operator.
inline CDuiString operator+(LPCWSTR text, const CDuiString& s) { return CDuiString(text) + s; }

}  // namespace DuiLib
