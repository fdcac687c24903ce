// The screen's size, from the X display when there is one.
#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>

#include "window_ops.h"
#include "winapi/screen.h"

namespace winapi::window {
namespace {

// The one monitor ever reported; GetMonitorInfoW accepts no other handle.
const HMONITOR kPrimaryMonitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x10001));

// Falls back to 1920x1080 when DISPLAY is unset or empty, or when the connection fails. The
// connection is closed as soon as the default screen's size has been read.
SIZE QueryScreenSize() {
  SIZE size{1920, 1080};
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return size;
  if (Display* connection = XOpenDisplay(display)) {
    int screen = DefaultScreen(connection);
    size = SIZE{DisplayWidth(connection, screen), DisplayHeight(connection, screen)};
    XCloseDisplay(connection);
  }
  return size;
}

RECT ScreenRect() {
  SIZE size = ScreenSize();
  return RECT{0, 0, size.cx, size.cy};
}

}  // namespace

// Queried once per process, so later display changes are not seen; concurrent first callers wait
// for the single query.
SIZE ScreenSize() {
  static std::once_flag once;
  static SIZE size;
  std::call_once(once, [] { size = QueryScreenSize(); });
  return size;
}

}  // namespace winapi::window

using namespace winapi::window;

// The screen, full-screen and virtual-screen sizes all equal the whole screen size; unknown
// indexes give 0.
int GetSystemMetrics(int index) {
  SIZE size = ScreenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return size.cx;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYVIRTUALSCREEN:
      return size.cy;
    case SM_CMONITORS:
      return 1;
    default:
      return 0;
  }
}

// Only SPI_GETWORKAREA is answered, and the work area is the whole screen.
BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pvParam, UINT) {
  if (action != SPI_GETWORKAREA || !pvParam) return FALSE;
  *static_cast<RECT*>(pvParam) = ScreenRect();
  return TRUE;
}

HMONITOR MonitorFromWindow(HWND, DWORD) { return kPrimaryMonitor; }

HMONITOR MonitorFromPoint(POINT, DWORD) { return kPrimaryMonitor; }

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  // Only the MONITORINFO part of a larger structure is filled in.
  if (monitor != kPrimaryMonitor || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  info->rcMonitor = ScreenRect();
  info->rcWork = info->rcMonitor;
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}
