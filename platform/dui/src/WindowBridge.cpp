#include "WindowBridge.h"

#include <chrono>

namespace DuiLib::bridge {

DWORD Now() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void InvalidateClient(HWND, const RECT*) {}

bool ClientSize(HWND, SIZE&) { return false; }

void CaptureMouse(HWND) {}

void ReleaseMouse(HWND) {}

void FocusWindow(HWND) {}

void PaintDone(HWND, cairo_surface_t*) {}

}  // namespace DuiLib::bridge
