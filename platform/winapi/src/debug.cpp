/*
 * Sends debug text as UTF-8 to the file named by VELQUIN_DEBUG_OUTPUT, opening it for append and
 * closing it on each call. It goes to standard error when the variable is unset or empty, or when
 * the file cannot be opened; a mutex keeps concurrent messages whole.
 */
#include "winapi/debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "winapi/text.h"

namespace {

void WriteDebugText(const std::string& utf8) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  const char* target = std::getenv("VELQUIN_DEBUG_OUTPUT");
  if (target && *target) {
    if (FILE* file = std::fopen(target, "ab")) {
      std::fwrite(utf8.data(), 1, utf8.size(), file);
      std::fclose(file);
      return;
    }
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  WriteDebugText(winapi::ToUtf8(std::u16string_view(text, winapi::WideLength(text))));
}

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  WriteDebugText(winapi::ToUtf8(winapi::FromAnsi(text)));
}
