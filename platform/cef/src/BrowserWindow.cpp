// The child window that stands for a browser among the platform's windows.
// It lives on the thread of its parent; the view itself on the UI thread.
#include <mutex>

#include "Browser.h"
#include "winapi/presenter.h"

namespace cef_layer {
namespace {

const WCHAR kClassName[] = u"CefBrowserWindow";
// Posted by the UI thread: a GtkPlug waits to be embedded (lParam: its X
// window); the browser closes its window.
const UINT kEmbedMessage = WM_USER + 0x7E01;
const UINT kDestroyMessage = WM_USER + 0x7E02;

BrowserImpl* BrowserOf(HWND hwnd) {
  return reinterpret_cast<BrowserImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK BrowserWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* browser = static_cast<BrowserImpl*>(create->lpCreateParams);
      browser->AddRef();  // released with the window
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(browser));
      break;
    }
    case WM_SIZE:
      if (BrowserImpl* browser = BrowserOf(hwnd))
        browser->ChildResized(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_DESTROY:
      if (BrowserImpl* browser = BrowserOf(hwnd)) browser->ChildDestroyed();
      return 0;
    case WM_NCDESTROY:
      if (BrowserImpl* browser = BrowserOf(hwnd)) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        browser->Release();
      }
      break;
    case kEmbedMessage:
      winapi::EmbedNativeWindow(hwnd, static_cast<unsigned long>(lParam));
      return 0;
    case kDestroyMessage:
      DestroyWindow(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = BrowserWindowProc;
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
  });
}

}  // namespace

HWND CreateBrowserWindow(const CefWindowInfo& info, BrowserImpl* browser) {
  RegisterOnce();
  DWORD style =
      info.style ? info.style : (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
  return CreateWindowExW(info.ex_style, kClassName, info.window_name.c_str(), style | WS_CHILD,
                         info.x, info.y, info.width, info.height, info.parent_window, info.menu,
                         nullptr, browser);
}

void PostEmbed(HWND window, unsigned long nativeWindow) {
  PostMessageW(window, kEmbedMessage, 0, static_cast<LPARAM>(nativeWindow));
}

void PostDestroyWindow(HWND window) { PostMessageW(window, kDestroyMessage, 0, 0); }

}  // namespace cef_layer
