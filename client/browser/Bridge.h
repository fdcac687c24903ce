// The bridge between the client's pages and its windows, as one table: a row
// per page-callable function, read by the render side (which functions a
// page finds, what they return, what the process message carries) and by
// the browser side (which window message the process message becomes, how
// it is delivered and to which window).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstring>

// The window messages of the bridge. A text argument is a NUL-terminated
// UTF-16 text that lives only during the SendMessageW call.
constexpr UINT WM_BROWSER_CLOSE = 2032;
constexpr UINT WM_BROWSER_GOTO_MAIN = 2033;
constexpr UINT WM_BROWSER_SCHOOL_NAME = 2034;     // wParam school name, lParam picture address
constexpr UINT WM_OPEN_AUTOLOGIN_BROWSER = 2036;  // wParam course information
constexpr UINT WM_REGISTER_DONE = 2054;           // wParam user name, lParam password
constexpr UINT WM_OPEN_SYSTEM_BROWSER = 2058;     // wParam address

// Where a bridge message goes: the host window of the browser whose page
// called, or the sign-in window whichever window hosts the page.
enum class BridgeReceiver { HostWindow, SignInWindow };

struct BridgeFunction {
  const char* name;
  // Page arguments read, 0 to 2. A function that reads none sends its own
  // name as the process message's one text, and its window message carries
  // no texts; the others send one text per argument, which the window
  // message carries in wParam (and lParam).
  int pageArguments;
  // The text returned to the page, or null for undefined.
  const char* returnText;
  UINT message;
  // Posted messages let the browser's thread return at once (the window
  // closes later); sent ones keep the texts alive until the receiver is done.
  bool posted;
  BridgeReceiver receiver;
};

// In the order the functions are bound on a page's global object.
inline constexpr BridgeFunction kBridgeFunctions[] = {
    {"onWebRegFailed", 0, "func: C++!", WM_BROWSER_CLOSE, true, BridgeReceiver::HostWindow},
    {"closeWindow", 0, "func: C++!", WM_BROWSER_CLOSE, true, BridgeReceiver::HostWindow},
    {"gotoMainFrm", 0, nullptr, WM_BROWSER_GOTO_MAIN, true, BridgeReceiver::HostWindow},
    {"callClientBrowser", 1, nullptr, WM_OPEN_AUTOLOGIN_BROWSER, false, BridgeReceiver::HostWindow},
    {"refreshSchoolName", 2, nullptr, WM_BROWSER_SCHOOL_NAME, false, BridgeReceiver::HostWindow},
    {"onWebRegSuccess", 2, nullptr, WM_REGISTER_DONE, false, BridgeReceiver::SignInWindow},
    {"callLocalBrowser", 1, nullptr, WM_OPEN_SYSTEM_BROWSER, false, BridgeReceiver::HostWindow},
};

// The row of a function name, or null for a name that is no bridge function.
inline const BridgeFunction* FindBridgeFunction(const char* name) {
  for (const BridgeFunction& function : kBridgeFunctions) {
    if (std::strcmp(function.name, name) == 0) return &function;
  }
  return nullptr;
}

// The sign-in window, which receives a finished registration from any page:
// written by the sign-in window on the application's UI thread, read on the
// browser's UI thread.
extern std::atomic<HWND> g_hSignInWnd;
