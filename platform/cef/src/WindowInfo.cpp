/*
 * Fills the main-argument and window-info structures with the style, parent and geometry for
 * child, popup and windowless browsers.
 */
#include "include/internal/cef_win.h"

CefMainArgs::CefMainArgs(int argc, char** argv) {
  // Copies each of the argc strings into the argument vector, in order.
  for (int i = 0; i < argc; ++i) this->argv.emplace_back(argv[i]);
}

void CefWindowInfo::SetAsChild(CefWindowHandle parent, RECT windowRect) {
  style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;
  parent_window = parent;
  x = windowRect.left;
  y = windowRect.top;
  // The size comes from the rectangle's edges. For example, left 10 and right 110 give a width of
  // 100.
  width = windowRect.right - windowRect.left;
  height = windowRect.bottom - windowRect.top;
}

void CefWindowInfo::SetAsPopup(CefWindowHandle parent, const CefString& windowName) {
  style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
  parent_window = parent;
  // All four coordinates get CW_USEDEFAULT instead of a given position and size.
  x = y = width = height = CW_USEDEFAULT;
  window_name = windowName;
}

void CefWindowInfo::SetAsWindowless(CefWindowHandle parent) {
  // Only the flag and the parent are set; every other field keeps its value.
  windowless_rendering_enabled = 1;
  parent_window = parent;
}
