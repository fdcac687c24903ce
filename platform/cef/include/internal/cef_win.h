// The browser API's window-system records: main arguments and window
// information, in terms of the platform's window layer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "include/internal/cef_string.h"

typedef HWND CefWindowHandle;
typedef HCURSOR CefCursorHandle;

// How the process was started. Built from the module instance the process
// reads its own command line (/proc/self/cmdline); built from argc/argv it
// takes those.
class CefMainArgs {
 public:
  CefMainArgs() = default;
  explicit CefMainArgs(HINSTANCE hInstance) : instance(hInstance) {}
  CefMainArgs(int argc, char** argv);

  HINSTANCE instance = nullptr;
  // The process's arguments, program first (UTF-8).
  std::vector<std::string> argv;
};

// Where a browser's window goes. A child of a platform window is embedded in
// that window's display window; without a parent (or without a display) the
// browser lives offscreen.
class CefWindowInfo {
 public:
  void SetAsChild(CefWindowHandle parent, RECT windowRect);
  void SetAsPopup(CefWindowHandle parent, const CefString& windowName);
  void SetAsWindowless(CefWindowHandle parent);

  DWORD ex_style = 0;
  CefString window_name;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefWindowHandle parent_window = nullptr;
  HMENU menu = nullptr;
  int windowless_rendering_enabled = 0;
  // The browser's own window, filled in by the layer.
  CefWindowHandle window = nullptr;
};
