// Text of the browser API: UTF-16 code units, like the platform's WCHAR.
// Narrow text given to or taken from a CefString is UTF-8.
#pragma once

#include <string>
#include <string_view>

class CefString {
 public:
  typedef char16_t char_type;

  CefString() = default;
  // A null pointer gives the empty text.
  CefString(const char16_t* text) : text_(text ? text : u"") {}
  // With a null pointer the length is ignored and the text is empty.
  CefString(const char16_t* text, size_t length)
      : text_(text ? std::u16string(text, length) : u"") {}
  CefString(const std::u16string& text) : text_(text) {}
  CefString(std::u16string&& text) : text_(std::move(text)) {}
  // Null becomes an empty view, which gives the empty text.
  CefString(const char* utf8) { FromString(utf8 ? std::string_view(utf8) : std::string_view()); }
  CefString(const std::string& utf8) { FromString(utf8); }
  CefString(const std::wstring& text) { FromWString(text); }
  CefString(const wchar_t* text) { FromWString(text ? std::wstring(text) : std::wstring()); }

  const char16_t* c_str() const { return text_.c_str(); }
  size_t length() const { return text_.length(); }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  void clear() { text_.clear(); }
  // Compares UTF-16 code units, so the order follows unit values and not any locale.
  int compare(const CefString& other) const { return text_.compare(other.text_); }

  std::string ToString() const;    // UTF-8
  std::wstring ToWString() const;  // UTF-32 on this platform
  std::u16string ToString16() const { return text_; }
  void FromString(std::string_view utf8);
  void FromWString(const std::wstring& text);
  void FromString16(const std::u16string& text) { text_ = text; }

  // Converts to UTF-8 again on every use and returns a new std::string each time.
  operator std::string() const { return ToString(); }
  operator std::u16string() const { return text_; }

  bool operator==(const CefString& other) const { return text_ == other.text_; }
  bool operator!=(const CefString& other) const { return text_ != other.text_; }
  // Same code-unit order as compare, so a CefString can serve as the key of an ordered container.
  bool operator<(const CefString& other) const { return text_ < other.text_; }

 private:
  // The only state; every conversion in or out goes through this UTF-16 text.
  std::u16string text_;
};

typedef CefString CefStringUTF16;
