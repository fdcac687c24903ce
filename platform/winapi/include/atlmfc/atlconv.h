// ATL's text-conversion helpers: objects that hold the converted text for
// as long as they live. The code page defaults to the thread's ANSI one.
#pragma once

#include <string>

#include "winapi/text.h"
#include "winapi/types.h"

class CW2A {
 public:
  explicit CW2A(const WCHAR* text, UINT codePage = CP_THREAD_ACP)
      : text_(text ? winapi::Narrow(text, codePage) : std::string()), null_(!text) {}
  operator const char*() const { return null_ ? nullptr : text_.c_str(); }

 private:
  std::string text_;
  bool null_;
};

class CA2W {
 public:
  explicit CA2W(const char* text, UINT codePage = CP_THREAD_ACP)
      : text_(text ? winapi::Widen(text, codePage) : std::u16string()), null_(!text) {}
  operator const WCHAR*() const { return null_ ? nullptr : text_.c_str(); }

 private:
  std::u16string text_;
  bool null_;
};

// TCHAR is WCHAR: the T forms are the W ones.
typedef CW2A CT2A;
typedef CA2W CA2T;
