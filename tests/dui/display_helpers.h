// Helpers of the tests that run windows on a real X display (Xvfb in CI):
// synthetic pointer input through XTest and screenshots of X windows.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include <windows.h>

#include "HangGuard.h"
#include "dui/UIManager.h"
#include "dui/UIPresenter.h"

namespace dui_test {

// The test's own connection to the display, beside the presenter's.
class DisplayClient {
 public:
  DisplayClient() : display_(std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr) {}
  ~DisplayClient() {
    if (display_) XCloseDisplay(display_);
  }
  explicit operator bool() const { return display_ != nullptr; }

  // Whether the window's X window is on the screen and no other window
  // (of another test sharing the display) lies over it; a covered window is
  // raised and false returned, to be asked again.
  bool Viewable(HWND hwnd) {
    Window window = DuiLib::DisplayWindowOf(hwnd);
    XWindowAttributes attrs{};
    if (!window || !XGetWindowAttributes(display_, window, &attrs) || attrs.map_state != IsViewable)
      return false;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
      return false;
    bool above = false, covered = false;
    for (unsigned int i = 0; i < count; ++i) {  // bottom to top
      if (children[i] == window) {
        above = true;
        continue;
      }
      XWindowAttributes other{};
      if (!above || !XGetWindowAttributes(display_, children[i], &other) ||
          other.map_state != IsViewable)
        continue;
      covered |= other.x < attrs.x + attrs.width && attrs.x < other.x + other.width &&
                 other.y < attrs.y + attrs.height && attrs.y < other.y + other.height;
    }
    if (children) XFree(children);
    if (covered) {
      XRaiseWindow(display_, window);
      XSync(display_, False);
    }
    return !covered;
  }

  // Whether the window's X window is mapped at all (perhaps covered).
  bool Mapped(HWND hwnd) {
    Window window = DuiLib::DisplayWindowOf(hwnd);
    XWindowAttributes attrs{};
    return window && XGetWindowAttributes(display_, window, &attrs) &&
           attrs.map_state != IsUnmapped;
  }

  // Moves the real pointer to a screen point and clicks the left button.
  void ClickAt(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XSync(display_, False);
  }

  // Presses the left button at one screen point and lets it go at another.
  void DragFrom(POINT from, POINT to) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), from.x, from.y, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), (from.x + to.x) / 2, (from.y + to.y) / 2, 0);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), to.x, to.y, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XSync(display_, False);
  }

  // Types a key into the window (its X window takes the keyboard first).
  void TypeKey(HWND hwnd, KeySym sym) {
    XSetInputFocus(display_, DuiLib::DisplayWindowOf(hwnd), RevertToParent, CurrentTime);
    KeyCode code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    XSync(display_, False);
  }

  // Clicks the centre of a named control of a framework window. Other
  // programs' windows may share the display: when one covers the point, the
  // window is raised and false returned, to be tried again.
  bool ClickControl(HWND hwnd, LPCWSTR name) {
    DuiLib::CPaintManagerUI* manager = DuiLib::CPaintManagerUI::FromWindow(hwnd);
    DuiLib::CControlUI* control = manager ? manager->FindControl(name) : nullptr;
    if (!control) return false;
    RECT window{};
    GetWindowRect(hwnd, &window);
    const RECT& rc = control->GetPos();
    int x = window.left + (rc.left + rc.right) / 2, y = window.top + (rc.top + rc.bottom) / 2;
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
    XSync(display_, False);
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    Window ours = DuiLib::DisplayWindowOf(hwnd);
    if (child != ours) {
      XRaiseWindow(display_, ours);
      XSync(display_, False);
      return false;
    }
    ClickAt(x, y);
    return true;
  }

  // What the X server shows of the window, saved as a PNG.
  bool Screenshot(HWND hwnd, const std::string& path) {
    Window window = DuiLib::DisplayWindowOf(hwnd);
    XWindowAttributes attrs{};
    if (!window || !XGetWindowAttributes(display_, window, &attrs)) return false;
    XImage* image = XGetImage(display_, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) return false;
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, attrs.width, attrs.height);
    auto* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < attrs.height; ++y)
      for (int x = 0; x < attrs.width; ++x)
        reinterpret_cast<uint32_t*>(data + y * stride)[x] =
            static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    cairo_surface_mark_dirty(png);
    bool ok = cairo_surface_write_to_png(png, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(png);
    XDestroyImage(image);
    return ok;
  }

 private:
  Display* display_;
};

// Runs a step from inside the modal loop that is running, every few
// milliseconds until it returns true. After ten seconds the step is given up
// and the loops are ended with a quit request, so a test fails, not hangs.
inline void RepeatInLoop(std::function<bool()> step) {
  static std::function<bool()> current;
  static UINT_PTR timer = 0;
  static std::chrono::steady_clock::time_point limit;
  current = std::move(step);
  limit = std::chrono::steady_clock::now() + testsupport::kHangGuard;
  timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    if (!current) return;
    bool done = current();
    if (!done && std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "the step inside the modal loop never completed";
      PostQuitMessage(1);
      done = true;
    }
    if (done) {
      KillTimer(nullptr, timer);
      current = nullptr;
    }
  });
}

}  // namespace dui_test
