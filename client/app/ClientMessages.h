// Private window messages between the client's windows and threads. A text
// argument is a NUL-terminated UTF-16 text that lives only during the
// SendMessageW call; every receiver copies what it keeps.
#pragma once

#include <windows.h>

constexpr UINT WM_SHOW_MAIN = 2025;
constexpr UINT WM_SHOW_MAIN_NOACTIVATE = 2027;
constexpr UINT WM_MENU_HELP = 2028;
constexpr UINT WM_MENU_MESSAGES = 2029;
constexpr UINT WM_MENU_LOGOUT = 2031;
constexpr UINT WM_BROWSER_CLOSE = 2032;
constexpr UINT WM_BROWSER_GOTO_MAIN = 2033;
constexpr UINT WM_BROWSER_SCHOOL_NAME = 2034;
constexpr UINT WM_SCHOOL_NAME_CHANGED = 2035;  // wParam school name, lParam picture address
constexpr UINT WM_OPEN_AUTOLOGIN_BROWSER = 2036;
constexpr UINT WM_PUSH_GAVE_UP = 2037;
constexpr UINT WM_FORCED_LOGOUT = 2038;
constexpr UINT WM_CLOSE_MAIN = 2052;
constexpr UINT WM_REGISTER_DONE = 2054;  // wParam user name, lParam password
constexpr UINT WM_LOGIN_DONE = 2055;     // wParam the sign-in reply
constexpr UINT WM_PUSH_CONNECT_FAILED = 2057;
constexpr UINT WM_OPEN_SYSTEM_BROWSER = 2058;
constexpr UINT WM_UNPACK_FINISHED = 2060;  // the unpack thread is done; the main window holds its job
