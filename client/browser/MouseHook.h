// The mouse hook of the browser's UI thread: it lets the newest browser host
// window see the pointer although its browser covers it.
#pragma once

#include <windows.h>

#include <atomic>

// The newest browser host window of either kind; written by the host
// windows' InitWindow, read by the hook.
extern std::atomic<HWND> g_hMouseTarget;
// The newest hook's handle (browser UI thread only).
extern HHOOK g_hMouseHook;

// Sends WM_MOUSEMOVE, WM_LBUTTONDOWN and WM_LBUTTONUP on to g_hMouseTarget
// (wParam 0, lParam the hook's MOUSEHOOKSTRUCT) and passes every call on.
LRESULT CALLBACK MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam);
