// Device contexts, only as far as painting needs them: an HDC names the
// window being painted; the window framework draws with its own surfaces and
// finds the window of an HDC with WindowFromDC.
#pragma once

#include "winapi/types.h"

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// Marks (part of) the client area for repainting; the owning thread gets
// WM_PAINT when its queue has nothing else. A null rect means all of it.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT at once when the window has something to repaint.
BOOL UpdateWindow(HWND hwnd);

// BeginPaint validates the window and reports what was invalid.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
