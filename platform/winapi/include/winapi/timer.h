// Window and thread timers. WM_TIMER comes last in the queue's order and is
// coalesced: a timer that fell behind fires once and keeps its period.
#pragma once

#include "winapi/types.h"

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

#define USER_TIMER_MINIMUM 0x0000000A

// With a window: the timer (window, id) replaces any with the same id and
// returns the id. Without one: a new id is made and returned. A timer with
// a procedure calls it from DispatchMessageW instead of the window procedure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
