/*
 * Thin window-system wrappers, each doing nothing or returning false when given no window.
 */
#include "WindowBridge.h"

#include <chrono>

#include "Presenter.h"

namespace DuiLib::bridge {

DWORD Now() {
  using namespace std::chrono;
  // A steady clock in milliseconds, truncated to DWORD, so it wraps every 2^32 ms.
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void InvalidateClient(HWND hWnd, const RECT* rc) {
  // The IsWindow check skips handles of destroyed windows.
  if (hWnd && IsWindow(hWnd)) InvalidateRect(hWnd, rc, FALSE);
}

bool ClientSize(HWND hWnd, SIZE& size) {
  RECT rc{};
  if (!hWnd || !GetClientRect(hWnd, &rc)) return false;
  size = SIZE{rc.right - rc.left, rc.bottom - rc.top};
  return true;
}

void CaptureMouse(HWND hWnd) {
  if (hWnd) SetCapture(hWnd);
}

void ReleaseMouse(HWND hWnd) {
  if (hWnd && GetCapture() == hWnd) ReleaseCapture();
}

void FocusWindow(HWND hWnd) {
  if (hWnd && GetFocus() != hWnd) SetFocus(hWnd);
}

bool UpdateArea(HWND hWnd, RECT& area) {
  RECT update{};
  if (!hWnd || !GetUpdateRect(hWnd, &update, FALSE)) return false;
  area = update;
  return true;
}

void PaintDone(HWND hWnd, cairo_surface_t* surface, const RECT& painted) {
  if (!hWnd) return;
  PAINTSTRUCT ps{};
  // The BeginPaint and EndPaint pair validates the update region, so no further paint request
  // comes for it.
  BeginPaint(hWnd, &ps);
  EndPaint(hWnd, &ps);
  // Runs only after validation.
  FramePainted(hWnd, surface, painted);
}

}  // namespace DuiLib::bridge
