// How the client creates its own modal windows.
#pragma once

#include <windows.h>

// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
constexpr DWORD kModalWindowStyle = 0x96C80000;
