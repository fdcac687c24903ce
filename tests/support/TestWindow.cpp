/*
 * Creates windows of one class whose procedure forwards each message to a Handler stored on the
 * heap. MakeWindow passes the handler as the creation parameter, WM_NCCREATE stores it in
 * GWLP_USERDATA, and WM_NCDESTROY deletes it. PumpUntil dispatches the thread's messages until the
 * predicate holds or kHangGuard passes.
 */
#include "TestWindow.h"

#include <chrono>

#include "HangGuard.h"

namespace test {
namespace {

LRESULT CALLBACK HandlerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no handler and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  std::optional<LRESULT> result;
  // An empty std::function leaves the message to DefWindowProcW.
  if (handler && *handler) result = (*handler)(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Cleared before the delete, so no later message finds the freed pointer.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    delete handler;
  }
  return result ? *result : DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterOnce() {
  // A function-local static is set up once, and C++ makes that setup thread-safe.
  static bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HandlerProc;
    windowClass.lpszClassName = u"TestWindow";
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

HWND MakeWindow(Handler handler, DWORD style, HWND parentOrOwner, LPCWSTR title, DWORD exStyle) {
  RegisterOnce();
  auto* stored = new Handler(std::move(handler));
  HWND hwnd = CreateWindowExW(exStyle, u"TestWindow", title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, parentOrOwner, nullptr, nullptr, stored);
  return hwnd;
}

bool PumpUntil(const std::function<bool()>& done) {
  auto limit = std::chrono::steady_clock::now() + testsupport::kHangGuard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    MSG msg;
    // Waits at most 100 ms, so done() and the limit are checked again even when no message comes.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) continue;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

}  // namespace test
