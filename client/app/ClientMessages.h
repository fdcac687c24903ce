// Private window messages between the client's windows and threads. A text
// argument is a NUL-terminated UTF-16 text that lives only during the
// SendMessageW call; every receiver copies what it keeps.
#pragma once

#include <windows.h>

// The messages the pages send through the bridge (2032-2034, 2036, 2054,
// 2058) are the bridge's own.
#include "Bridge.h"

constexpr UINT WM_SHOW_MAIN = 2025;
constexpr UINT WM_SHOW_MAIN_NOACTIVATE = 2027;
constexpr UINT WM_MENU_HELP = 2028;
constexpr UINT WM_MENU_MESSAGES = 2029;
constexpr UINT WM_MENU_LOGOUT = 2031;
constexpr UINT WM_SCHOOL_NAME_CHANGED = 2035;  // wParam school name, lParam picture address
constexpr UINT WM_PUSH_GAVE_UP = 2037;
constexpr UINT WM_FORCED_LOGOUT = 2038;
constexpr UINT WM_CLOSE_MAIN = 2052;
constexpr UINT WM_LOGIN_DONE = 2055;     // wParam the sign-in reply
constexpr UINT WM_PUSH_CONNECT_FAILED = 2057;
constexpr UINT WM_UNPACK_FINISHED =
    2060;  // the unpack thread is done; the main window holds its job
