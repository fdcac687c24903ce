// The show functions of the message boxes and the toast. Each runs a nested
// modal loop on the UI thread; the boxes delete themselves.
#pragma once

#include <windows.h>

// The confirm box titled "提示": 1 for its confirm button, 0 for cancel or
// close. The owner may be none.
int ShowMessageBox(HWND owner, LPCWSTR text);
// The titled message window; its result is dropped.
void ShowMessageWindow(HWND owner, LPCWSTR title, LPCWSTR text);
// The toast; returns once it has closed itself, 1500 ms later.
void ShowToast(HWND owner, LPCWSTR text);
// Closes the newest toast when its timer (id 1) fires.
void CALLBACK ToastTimerProc(HWND hwnd, UINT message, UINT_PTR timerId, DWORD time);

// The newest toast's window.
extern HWND g_hToastWnd;

constexpr UINT_PTR TIMER_TOAST_CLOSE = 1;
