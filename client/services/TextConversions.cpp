#include "TextConversions.h"

#include <vector>

#include <windows.h>

DuiLib::CDuiString Utf8ToWide(const std::string& text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return DuiLib::CDuiString();
  std::vector<WCHAR> wide(static_cast<size_t>(length) + 1, 0);
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  return DuiLib::CDuiString(wide.data());
}

std::string AnsiToUtf8(const std::string& text) {
  int wideLength = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (wideLength <= 0) return std::string();
  std::vector<WCHAR> wide(static_cast<size_t>(wideLength) + 1, 0);
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), wideLength);

  int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (utf8Length <= 0) return std::string();
  std::vector<char> utf8(static_cast<size_t>(utf8Length) + 1, 0);
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, utf8.data(), utf8Length, nullptr, nullptr);
  return std::string(utf8.data());
}
