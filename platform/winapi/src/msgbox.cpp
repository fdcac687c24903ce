#include "winapi/msgbox.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "winapi/text.h"

namespace {
// Atomic, so a presenter set on one thread is seen by MessageBoxW on another; null means print
// instead.
std::atomic<winapi::MessageBoxPresenter> g_presenter{nullptr};

std::string Utf8(LPCWSTR text) {
  return text ? winapi::ToUtf8(std::u16string_view(text, winapi::WideLength(text))) : std::string();
}
}  // namespace

namespace winapi {
void SetMessageBoxPresenter(MessageBoxPresenter presenter) { g_presenter = presenter; }
}  // namespace winapi

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (winapi::MessageBoxPresenter presenter = g_presenter.load())
    return presenter(owner, text, caption, type);
  // Without a presenter the message goes to standard error as "[caption] text", with a null string
  // printing empty, and the box counts as answered with OK.
  std::fprintf(stderr, "[%s] %s\n", Utf8(caption).c_str(), Utf8(text).c_str());
  std::fflush(stderr);
  return IDOK;
}
