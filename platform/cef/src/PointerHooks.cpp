// Pointer events of the browsers' views pass the WH_MOUSE hooks of the UI
// thread, as the mouse messages of a window of that thread would, before
// GTK hands them on (a hook may swallow one). GDK's event handler sees them
// before any widget or gesture does.
#include <gtk/gtk.h>

#include <map>

#include "Browser.h"
#include "winapi/hook.h"
#include "winapi/input.h"
#include "winapi/message.h"
#include "winapi/window.h"

namespace cef_layer {
namespace {

std::map<GdkWindow*, BrowserImpl*>& ViewWindows() {
  static auto* windows = new std::map<GdkWindow*, BrowserImpl*>;
  return *windows;
}

UINT MessageOf(const GdkEvent* event) {
  if (event->type == GDK_MOTION_NOTIFY) return WM_MOUSEMOVE;
  // Double and triple clicks come as presses too.
  bool down = event->type == GDK_BUTTON_PRESS;
  if (!down && event->type != GDK_BUTTON_RELEASE) return 0;
  switch (event->button.button) {
    case 1:
      return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 2:
      return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case 3:
      return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default:
      return 0;
  }
}

// The event's point in its toplevel's coordinates.
POINT PointInToplevel(GdkEvent* event) {
  double x = 0, y = 0;
  gdk_event_get_coords(event, &x, &y);
  GdkWindow* window = event->any.window;
  while (window && gdk_window_get_window_type(window) == GDK_WINDOW_CHILD) {
    int left = 0, top = 0;
    gdk_window_get_position(window, &left, &top);
    x += left;
    y += top;
    window = gdk_window_get_parent(window);
  }
  return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

// The pointer over a view is the real pointer too: what GetCursorPos and
// GetAsyncKeyState report follows it, as for the presenter's own windows (a
// host window that a hook tells of a press reads both).
void FollowPointer(GdkEvent* event, UINT message) {
  double x = 0, y = 0;
  if (gdk_event_get_root_coords(event, &x, &y))
    winapi::SetPointerPosition(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
    winapi::SetKeyState(VK_LBUTTON, message == WM_LBUTTONDOWN);
}

void DispatchEvent(GdkEvent* event, gpointer) {
  UINT message = MessageOf(event);
  if (message && event->any.window) {
    auto it = ViewWindows().find(gdk_window_get_toplevel(event->any.window));
    if (it != ViewWindows().end()) {
      FollowPointer(event, message);
      MOUSEHOOKSTRUCT info{};
      info.hwnd = it->second->GetWindowHandle();
      info.wHitTestCode = 1;  // HTCLIENT
      RECT rect{};
      if (info.hwnd) GetWindowRect(info.hwnd, &rect);
      POINT pt = PointInToplevel(event);
      info.pt = POINT{rect.left + pt.x, rect.top + pt.y};
      if (winapi::CallMouseHooks(message, &info)) return;
    }
  }
  gtk_main_do_event(event);
}

}  // namespace

void WatchViewPointer(GtkWidget* toplevel, BrowserImpl* browser) {
  static bool installed = false;
  if (!installed) {
    gdk_event_handler_set(DispatchEvent, nullptr, nullptr);
    installed = true;
  }
  if (GdkWindow* window = gtk_widget_get_window(toplevel)) ViewWindows()[window] = browser;
}

void UnwatchViewPointer(BrowserImpl* browser) {
  // By browser: its window may have been destroyed under it already.
  for (auto it = ViewWindows().begin(); it != ViewWindows().end();)
    it = it->second == browser ? ViewWindows().erase(it) : std::next(it);
}

}  // namespace cef_layer
