#include "TextConversions.h"

#include <windows.h>

// Both take the text up to its first NUL, as the replies and names they get
// are C texts.
DuiLib::CDuiString Utf8ToWide(const std::string& text) {
  return DuiLib::CDuiString(winapi::FromUtf8(text.c_str()));
}

std::string AnsiToUtf8(const std::string& text) {
  return winapi::ToUtf8(winapi::FromAnsi(text.c_str()));
}
