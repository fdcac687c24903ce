// The few window-system calls the paint manager makes, kept in one place so
// that the manager also works for a control tree that has no window yet.
#pragma once

#include <windows.h>

typedef struct _cairo_surface cairo_surface_t;

namespace DuiLib::bridge {

// Milliseconds since an arbitrary start.
DWORD Now();
// Asks the window for a repaint of the rectangle (all of it when null).
void InvalidateClient(HWND hWnd, const RECT* rc);
// The client size of the window; false without a window.
bool ClientSize(HWND hWnd, SIZE& size);
void CaptureMouse(HWND hWnd);
void ReleaseMouse(HWND hWnd);
void FocusWindow(HWND hWnd);
// The part of the client area that waits to be painted again; false, with
// `area` as it was, when nothing does.
bool UpdateArea(HWND hWnd, RECT& area);
// Validates the window's client area after it has been painted and shows the
// painted part of the image on the display when a presenter runs.
void PaintDone(HWND hWnd, cairo_surface_t* surface, const RECT& painted);

}  // namespace DuiLib::bridge
