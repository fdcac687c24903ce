// Creating and destroying windows.
#include <unistd.h>

#include <algorithm>

#include "presenter_hook.h"
#include "window_class.h"
#include "window_ops.h"
#include "window_registry.h"
#include "winapi/errors.h"
#include "winapi/message.h"

#define ERROR_CANNOT_FIND_WND_CLASS 1407L

namespace winapi::window {
namespace {

// Where a window goes when the caller leaves position or size to the system:
// pop-ups and child windows at their parent's origin, empty unless sized;
// overlapped windows inset from the screen's corner.
RECT InitialRect(DWORD style, int x, int y, int width, int height, const RECT* parentRect) {
  // Overlapped means neither WS_POPUP nor WS_CHILD, and only such a window uses the screen size.
  bool overlapped = !(style & (WS_POPUP | WS_CHILD));
  SIZE screen = overlapped ? ScreenSize() : SIZE{0, 0};
  // y follows x: when x is CW_USEDEFAULT the given y is ignored. On a 1920 by 1080 screen an
  // overlapped window lands at (240, 135) with size 1440 by 810.
  if (x == CW_USEDEFAULT) {
    x = overlapped ? screen.cx / 8 : 0;
    y = overlapped ? screen.cy / 8 : 0;
  }
  if (width == CW_USEDEFAULT) {
    width = overlapped ? screen.cx * 3 / 4 : 0;
    height = overlapped ? screen.cy * 3 / 4 : 0;
  }
  // Rectangles are kept in screen coordinates, so a child's position is offset by its parent's
  // corner: a parent at (100, 50) with x = 10, y = 20 gives left 110, top 70.
  LONG originX = parentRect ? parentRect->left : 0;
  LONG originY = parentRect ? parentRect->top : 0;
  width = std::max(width, 0);
  height = std::max(height, 0);
  return RECT{originX + x, originY + y, originX + x + width, originY + y + height};
}

// Sends WM_DESTROY to the window before its children and WM_NCDESTROY after them, then drops it
// from the table, its sibling list, its queue, its timers and the registry. The mutex is released
// around each CallProc because handlers call back into code that takes it.
void SendDestroyMessages(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    if (!window) return;
    window->destroying = true;  // a DestroyWindow from its own handlers does nothing more
  }
  CallProc(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    // The child list is copied, since each child's recursion removes that child from the parent's
    // list.
    if (Window* window = FindLocked(hwnd)) children = window->children;
  }
  for (HWND child : children) SendDestroyMessages(child);
  TellPresenter([&](auto& p) { p.WindowDestroyed(hwnd); });
  CallProc(hwnd, WM_NCDESTROY, 0, 0);

  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.windows.find(hwnd);
    // A handler may already have removed the window.
    if (it == table.windows.end()) return;
    std::vector<HWND>& siblings = SiblingsLocked(*it->second);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    table.windows.erase(it);
  }
  PurgeQueuedMessages(hwnd);
  PurgeTimers(hwnd);
  RemoveRegistryEntry(hwnd);
}

}  // namespace
}  // namespace winapi::window

using namespace winapi::window;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  std::shared_ptr<WindowClass> windowClass = FindClass(className);
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // HWND_MESSAGE marks a message-only window, which is then kept with no parent.
  bool messageOnly = parent == HWND_MESSAGE;
  if (messageOnly) parent = nullptr;

  auto window = std::make_shared<Window>();
  window->threadId = CurrentThreadId();
  window->queue = CurrentQueuePtr();
  window->windowClass = windowClass;
  window->proc = windowClass->info.lpfnWndProc;
  window->style = style & ~WS_VISIBLE;  // shown below, once created
  window->exStyle = exStyle;
  window->text = windowName ? windowName : u"";
  window->instance = instance;
  // The window's extra bytes start zeroed, as many as the class's cbWndExtra.
  window->extra.assign(static_cast<size_t>(windowClass->info.cbWndExtra), 0);
  window->messageOnly = messageOnly;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Window* parentWindow = parent ? FindLocked(parent) : nullptr;
    if (parent && !parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // A child needs a real parent and takes the menu argument as its control id; a non-child given
    // a parent becomes owned by that parent's top-level window.
    if (style & WS_CHILD) {
      if (!parentWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      window->parent = parent;
      window->id = reinterpret_cast<LONG_PTR>(menu);
    } else if (parentWindow) {
      window->owner = RootLocked(parent);  // a top-level window is owned by a top-level window
    }
    window->rect = InitialRect(style, x, y, width, height,
                               window->parent ? &parentWindow->rect : nullptr);
    window->restoreRect = window->rect;
    // The handle combines the process id with a serial that grows by one for each window.
    window->handle = MakeHandle(static_cast<uint32_t>(getpid()), table.nextSerial++);
    table.windows.emplace(window->handle, window);
    if (window->parent) {
      // The front of a sibling list is the top of the z-order, so a new child starts above its
      // siblings.
      parentWindow->children.insert(parentWindow->children.begin(), window->handle);
    } else {
      // A new top-level window goes to the front of its band: a topmost one at the very front, a
      // plain one just after the last topmost window.
      auto firstPlain = std::find_if(table.topLevel.begin(), table.topLevel.end(), [&](HWND h) {
        return !(FindLocked(h)->exStyle & WS_EX_TOPMOST);
      });
      table.topLevel.insert((exStyle & WS_EX_TOPMOST) ? table.topLevel.begin() : firstPlain,
                            window->handle);
    }
  }
  HWND hwnd = window->handle;
  TellPresenter([&](auto& p) { p.WindowCreated(hwnd); });

  // The braces follow CREATESTRUCTW's member order, which lists cy, cx, y, x in that sequence.
  CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x,
                       static_cast<LONG>(style), windowName, className, exStyle};
  // WM_NCCREATE returning 0 or WM_CREATE returning -1 cancels creation: the window is destroyed
  // and null returned.
  if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // A creation handler may have destroyed the window itself.
  if (!IsWindow(hwnd)) return nullptr;

  RECT rect;
  GetWindowRect(hwnd, &rect);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  // WM_MOVE carries a child's position relative to its parent and other windows' screen position;
  // a child at screen (110, 70) under a parent at (100, 50) reports (10, 20).
  if (HWND parentWindow = GetParent(hwnd); parentWindow && (style & WS_CHILD))
    ScreenToClient(parentWindow, &origin);
  CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
  CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  // WS_VISIBLE was held back, so the window is shown only after WM_CREATE, WM_SIZE and WM_MOVE.
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // Showing runs handlers that may destroy the window.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  std::vector<HWND> owned;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Only the thread that created the window may destroy it.
    if (window->threadId != CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A call made while destruction is already running succeeds without doing anything more.
    if (window->destroying) return TRUE;
    window->destroying = true;
    // Owned windows on the same thread are collected under the lock and destroyed first, outside
    // it, since DestroyWindow takes the lock itself.
    for (HWND other : table.topLevel) {
      Window* candidate = FindLocked(other);
      if (candidate->owner == hwnd && candidate->threadId == window->threadId) owned.push_back(other);
    }
  }
  for (HWND other : owned) DestroyWindow(other);

  bool wasVisible;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    // Destroying an owned window may have destroyed this one through its handlers.
    if (!window) return TRUE;
    wasVisible = window->style & WS_VISIBLE;
    window->style &= ~WS_VISIBLE;
  }
  // A visible window is reported hidden before its destroy messages go out.
  if (wasVisible) {
    SyncRegistryEntry(hwnd);
    TellPresenter([&](auto& p) { p.WindowShown(hwnd, false); });
  }
  // Focus, capture and foreground are released before WM_DESTROY, so the owner can take over
  // activation first.
  ReleaseWindowState(hwnd);
  SendDestroyMessages(hwnd);
  return TRUE;
}
