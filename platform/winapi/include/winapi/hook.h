// Thread-local hook chains. Only WH_MOUSE is kept: its procedures see every
// mouse message that a thread's GetMessageW/PeekMessageW(PM_REMOVE) takes
// for one of its windows, newest hook first.
#pragma once

#include "winapi/types.h"

#define WH_MOUSE 7

#define HC_ACTION 0
#define HC_NOREMOVE 3

typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

typedef struct tagMOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd;
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;
} MOUSEHOOKSTRUCT, *LPMOUSEHOOKSTRUCT;

// threadId 0 hooks every thread of this process.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Calls the next hook of the chain now running on this thread; the hook
// handle is not needed to find it.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace winapi {
// Runs the calling thread's mouse hooks for a mouse event that does not pass
// through a message queue (e.g. a browser view's pointer events). True when a
// hook swallowed it.
bool CallMouseHooks(UINT message, MOUSEHOOKSTRUCT* info);
}  // namespace winapi
