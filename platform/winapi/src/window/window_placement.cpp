// Visibility, position, size, z-order and activation.
#include <algorithm>

#include "presenter_hook.h"
#include "window_ops.h"
#include "window_registry.h"
#include "winapi/errors.h"
#include "winapi/input.h"
#include "winapi/message.h"
#include "winapi/screen.h"

namespace winapi::window {
namespace {

// True where the window may sit before other: other is gone, other is not topmost, or the window
// itself is topmost. A plain window's first such place is after the last topmost sibling; a
// topmost window's is the very front.
bool IsBandFront(const Window& window, HWND other) {
  Window* candidate = FindLocked(other);
  return !candidate || !(candidate->exStyle & WS_EX_TOPMOST) || (window.exStyle & WS_EX_TOPMOST);
}

// Puts the window into its sibling list at the place insertAfter names.
void PlaceLocked(Window& window, HWND insertAfter) {
  // Removing the window first keeps the search for insertAfter from finding the window itself.
  std::vector<HWND>& siblings = SiblingsLocked(window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
  bool topLevel = !window.parent;
  // Only top-level windows gain or lose WS_EX_TOPMOST; HWND_BOTTOM also drops it, so the window
  // ends up at the end of the plain band.
  if (topLevel && insertAfter == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
  if (topLevel && (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM))
    window.exStyle &= ~WS_EX_TOPMOST;
  auto position = siblings.end();
  if (insertAfter == HWND_BOTTOM) {
    position = siblings.end();
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST &&
             insertAfter != HWND_NOTOPMOST) {
    position = std::find(siblings.begin(), siblings.end(), insertAfter);
    if (position != siblings.end()) ++position;
  }
  // A position at the end, other than for HWND_BOTTOM, gives way to the front of the window's
  // band: with siblings [T, A, B] where only T is topmost, a plain window placed with HWND_TOP
  // lands between T and A.
  if (position == siblings.end() && insertAfter != HWND_BOTTOM) {
    position = std::find_if(siblings.begin(), siblings.end(),
                            [&](HWND other) { return IsBandFront(window, other); });
  }
  siblings.insert(position, window.handle);
}

// Rectangles are in screen coordinates, so moving a window shifts every descendant by the same
// amount.
void MoveDescendantsLocked(Window& window, LONG dx, LONG dy) {
  for (HWND child : window.children) {
    if (Window* descendant = FindLocked(child)) {
      OffsetRectBy(descendant->rect, dx, dy);
      MoveDescendantsLocked(*descendant, dx, dy);
    }
  }
}

// Commands that minimize or carry NA or NOACTIVATE show without activating.
bool ActivatesOnShow(int command) {
  return command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
         command == SW_RESTORE || command == SW_SHOWDEFAULT;
}

// WM_SHOWWINDOW goes out before the style changes. A window being shown gets its whole client area
// marked for erase and repaint, and its queue is woken.
void SetVisible(HWND hwnd, bool visible) {
  CallProc(hwnd, WM_SHOWWINDOW, visible, 0);
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    if (!window) return;
    if (visible) {
      window->style |= WS_VISIBLE;
      window->dirty = true;
      window->erase = true;
      window->update = RECT{0, 0, window->rect.right - window->rect.left,
                            window->rect.bottom - window->rect.top};
    } else {
      window->style &= ~WS_VISIBLE;
    }
  }
  if (!visible) {
    // A hidden window loses the focus as it would to any other window.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    ReleaseWindowState(hwnd);
  }
  SyncRegistryEntry(hwnd);
  TellPresenter([&](auto& p) { p.WindowShown(hwnd, visible); });
  if (visible) {
    if (std::shared_ptr<Window> window = Lookup(hwnd)) window->queue->Wake();
  }
}

// state is WS_MAXIMIZE, WS_MINIMIZE, or 0 for the normal size.
void SetSizeState(HWND hwnd, DWORD state) {
  RECT target{};
  bool sized = false;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    if (!window) return;
    DWORD current = window->style & (WS_MAXIMIZE | WS_MINIMIZE);
    if (current == state) return;
    // The restore rectangle is saved only when leaving the normal state, so minimizing and then
    // maximizing still restores the size from before both.
    if (!current) window->restoreRect = window->rect;
    window->style = (window->style & ~(WS_MAXIMIZE | WS_MINIMIZE)) | state;
    if (state == WS_MAXIMIZE) {
      SIZE screen = ScreenSize();
      // Maximizing fills the screen from its corner.
      target = RECT{0, 0, screen.cx, screen.cy};
      sized = true;
    } else if (!state) {
      target = window->restoreRect;
      sized = target.right > target.left && target.bottom > target.top;
      if (!sized) return;  // nothing to return to (maximised by a style write)
    }
  }
  if (sized) {
    ApplyWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left,
                   target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    // Minimizing keeps the rectangle; the handler gets SIZE_MINIMIZED with a zero size, and the
    // presenter gets the unchanged rectangle.
    CallProc(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    TellPresenter([&](auto& p) { p.WindowMoved(hwnd, rect); });
  }
}

}  // namespace

void OffsetRectBy(RECT& rect, LONG dx, LONG dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

// Returns the previous visibility. SW_HIDE on a hidden window does nothing and returns FALSE;
// every other command shows the window first, then sets its size state.
BOOL ApplyShowCommand(HWND hwnd, int command) {
  bool wasVisible;
  bool child;
  bool noActivate;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    if (!window) return FALSE;
    wasVisible = window->style & WS_VISIBLE;
    child = window->parent != nullptr;
    noActivate = window->exStyle & WS_EX_NOACTIVATE;
  }
  if (command == SW_HIDE) {
    if (wasVisible) SetVisible(hwnd, false);
    return wasVisible;
  }
  if (!wasVisible) SetVisible(hwnd, true);
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      SetSizeState(hwnd, WS_MINIMIZE);
      break;
    case SW_SHOWMAXIMIZED:
      SetSizeState(hwnd, WS_MAXIMIZE);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      SetSizeState(hwnd, 0);
      break;
    default:
      break;
  }
  // Children and WS_EX_NOACTIVATE windows are never activated here; IsWindow covers handlers above
  // that destroyed the window.
  if (!child && !noActivate && ActivatesOnShow(command) && IsWindow(hwnd)) Activate(hwnd);
  return wasVisible;
}

BOOL ApplyWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  // The WM_WINDOWPOSCHANGING handler may edit pos, flags included, so the rest of the method reads
  // pos and the flags it returned.
  if (!(flags & SWP_NOSENDCHANGING))
    CallProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  flags = pos.flags;

  bool moved = false, sized = false, reordered = false, topmost = false, child = false;
  RECT rect{};
  POINT clientOrigin{};
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    if (!window) return FALSE;
    child = window->parent != nullptr;
    POINT parentOrigin{0, 0};
    if (Window* parent = window->parent ? FindLocked(window->parent) : nullptr)
      parentOrigin = POINT{parent->rect.left, parent->rect.top};
    RECT old = window->rect;
    if (!(flags & SWP_NOMOVE)) {
      // For a child, x and y are relative to the parent's corner: a parent at (100, 50), a child
      // at (110, 70), x = 20 and y = 30 give dx = 10, dy = 10.
      LONG dx = parentOrigin.x + pos.x - old.left;
      LONG dy = parentOrigin.y + pos.y - old.top;
      if (dx || dy) {
        OffsetRectBy(window->rect, dx, dy);
        MoveDescendantsLocked(*window, dx, dy);
        moved = true;
      }
    }
    if (!(flags & SWP_NOSIZE)) {
      // Negative sizes become 0; the left and top edges stay where the move put them.
      LONG width = std::max(pos.cx, 0), height = std::max(pos.cy, 0);
      // A changed frame (maximised, restored) is reported like a new size.
      sized = (flags & SWP_FRAMECHANGED) || width != old.right - old.left ||
              height != old.bottom - old.top;
      window->rect.right = window->rect.left + width;
      window->rect.bottom = window->rect.top + height;
    }
    if (!(flags & SWP_NOZORDER)) {
      // The sibling list is copied so the new order can be compared with it; a change of band
      // alone also counts as reordered.
      std::vector<HWND> before = SiblingsLocked(*window);
      DWORD oldTopmost = window->exStyle & WS_EX_TOPMOST;
      PlaceLocked(*window, pos.hwndInsertAfter);
      reordered = before != SiblingsLocked(*window) || oldTopmost != (window->exStyle & WS_EX_TOPMOST);
    }
    topmost = window->exStyle & WS_EX_TOPMOST;
    // A new size marks the whole client area for repaint unless SWP_NOREDRAW is set.
    if (sized && !(flags & SWP_NOREDRAW)) {
      window->dirty = true;
      window->update = RECT{0, 0, window->rect.right - window->rect.left,
                            window->rect.bottom - window->rect.top};
    }
    rect = window->rect;
    // The reported origin is relative to the parent for a child and in screen coordinates for a
    // top-level window.
    clientOrigin = POINT{rect.left - parentOrigin.x, rect.top - parentOrigin.y};
  }
  // Show and hide flags apply after the geometry, through the same path as ShowWindow.
  if (flags & SWP_SHOWWINDOW) ApplyShowCommand(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ApplyShowCommand(hwnd, SW_HIDE);
  if (moved || sized) TellPresenter([&](auto& p) { p.WindowMoved(hwnd, rect); });
  if (reordered) TellPresenter([&](auto& p) { p.WindowZOrderChanged(hwnd, topmost); });
  // Without SWP_NOACTIVATE, a visible top-level window is activated after any change.
  if (!child && !(flags & SWP_NOACTIVATE) && IsWindowVisible(hwnd)) Activate(hwnd);

  WINDOWPOS done{hwnd, pos.hwndInsertAfter, clientOrigin.x, clientOrigin.y,
                 rect.right - rect.left, rect.bottom - rect.top, flags};
  // An unchanged position or size is reported as SWP_NOMOVE or SWP_NOSIZE, even when the caller
  // asked for a move or a size.
  if (!moved) done.flags |= SWP_NOMOVE;
  if (!sized) done.flags |= SWP_NOSIZE;
  CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  if (sized) {
    if (std::shared_ptr<Window> window = Lookup(hwnd)) window->queue->Wake();
  }
  return TRUE;
}

void Activate(HWND hwnd) {
  HWND root;
  // The focus is the calling thread's. The root becomes foreground even when another thread owns
  // it, but the focus moves only when the root belongs to the calling thread and the focus is not
  // already in the root or below it.
  HWND focus = CurrentQueue().focus;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    root = RootLocked(hwnd);
    if (!root) return;
    Table().foreground = root;
    if (focus == root || IsDescendantLocked(root, focus)) return;
    if (FindLocked(root)->threadId != CurrentThreadId()) return;
  }
  SetFocus(root);
}

bool BringToFront(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) return false;
  // The lists before and after are compared so callers report a z-order change only when the place
  // moved; HWND_TOP leaves WS_EX_TOPMOST alone, so the window goes to the front of its own band.
  std::vector<HWND> before = SiblingsLocked(*window);
  PlaceLocked(*window, HWND_TOP);
  return before != SiblingsLocked(*window);
}

void ReleaseWindowState(HWND hwnd) {
  // The focus cleared is the calling thread's; capture and foreground are one value for all
  // threads.
  ThreadQueue& queue = CurrentQueue();
  HWND successor = nullptr;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    WindowTable& table = Table();
    auto within = [&](HWND other) {
      return other && (other == hwnd || IsDescendantLocked(hwnd, other));
    };
    if (within(queue.focus)) queue.focus = nullptr;
    if (within(table.capture)) table.capture = nullptr;
    if (within(table.foreground)) {
      Window* window = FindLocked(hwnd);
      Window* owner = window && window->owner ? FindLocked(window->owner) : nullptr;
      // When the foreground was in the window, it passes to the owner if the owner is visible,
      // otherwise to no window.
      table.foreground = owner && IsVisibleLocked(*owner) ? owner->handle : nullptr;
      // The owner also takes the focus only when it is not being destroyed, is enabled and belongs
      // to this thread.
      if (owner && table.foreground && !owner->destroying && !(owner->style & WS_DISABLED) &&
          owner->threadId == CurrentThreadId())
        successor = owner->handle;
    }
  }
  // The owner of an active window that goes away becomes the active window
  // and takes the keyboard back.
  if (successor && !queue.focus) SetFocus(successor);
}

}  // namespace winapi::window

using namespace winapi::window;

BOOL ShowWindow(HWND hwnd, int command) {
  // OnOwnerThread runs the call on the thread that owns the window, where the shared window
  // operations expect to run.
  return static_cast<BOOL>(OnOwnerThread(hwnd, [=] { return ApplyShowCommand(hwnd, command); }));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return static_cast<BOOL>(OnOwnerThread(
      hwnd, [=] { return ApplyWindowPos(hwnd, insertAfter, x, y, cx, cy, flags); }));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // MoveWindow never reorders or activates; repaint FALSE becomes SWP_NOREDRAW.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL IsWindowVisible(HWND hwnd) {
  // A window of another process counts as visible whenever the remote lookup finds it.
  if (IsRemoteHandle(hwnd)) return FindRemoteWindow(hwnd).has_value();
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  return window && IsVisibleLocked(*window);
}

BOOL IsIconic(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  return window && (window->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  return window && (window->style & WS_MAXIMIZE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  // The desktop window's rectangle is the whole screen.
  if (hwnd == GetDesktopWindow() && rect) {
    SIZE screen = ScreenSize();
    *rect = RECT{0, 0, screen.cx, screen.cy};
    return TRUE;
  }
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = window->rect;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  RECT window;
  if (!rect || !GetWindowRect(hwnd, &window)) return FALSE;
  *rect = RECT{0, 0, window.right - window.left, window.bottom - window.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  RECT window;
  if (!point || !GetWindowRect(hwnd, &window)) return FALSE;
  // The client origin is the window's top-left corner in screen coordinates.
  point->x += window.left;
  point->y += window.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  RECT window;
  if (!point || !GetWindowRect(hwnd, &window)) return FALSE;
  point->x -= window.left;
  point->y -= window.top;
  return TRUE;
}

// With no frame, the window rectangle equals the client rectangle, so rect is left as given.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) { return rect != nullptr; }

BOOL SetForegroundWindow(HWND hwnd) {
  // A handle of another process is handed to the remote foreground request.
  if (IsRemoteHandle(hwnd)) return RequestRemoteForeground(hwnd);
  HWND root;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    root = RootLocked(hwnd);
  }
  if (!root) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // On the root's thread: raise it within its band, report the change of order if there was one,
  // activate it and tell the presenter that the foreground was asked for.
  return static_cast<BOOL>(OnOwnerThread(root, [root] {
    if (BringToFront(root)) {
      bool topmost = GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_TOPMOST;
      TellPresenter([&](auto& p) { p.WindowZOrderChanged(root, topmost); });
    }
    Activate(root);
    TellPresenter([&](auto& p) { p.ForegroundRequested(root); });
    return TRUE;
  }));
}

HWND GetForegroundWindow() {
  std::lock_guard<std::mutex> lock(Table().mutex);
  return Table().foreground;
}

BOOL BringWindowToTop(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A top-level window is raised and activated through SetForegroundWindow; a child is only moved
  // above its siblings, and its z-order report passes topmost as false.
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) return SetForegroundWindow(hwnd);
  return static_cast<BOOL>(OnOwnerThread(hwnd, [hwnd] {
    if (BringToFront(hwnd)) TellPresenter([&](auto& p) { p.WindowZOrderChanged(hwnd, false); });
    return TRUE;
  }));
}

HWND GetActiveWindow() {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(Table().foreground);
  // The foreground window counts as active only for the thread that owns it; other threads get
  // null.
  return window && window->threadId == CurrentThreadId() ? window->handle : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  // previous is read before hwnd is checked, yet an invalid handle returns null without activating
  // anything.
  HWND previous = GetActiveWindow();
  if (!IsWindow(hwnd)) return nullptr;
  OnOwnerThread(hwnd, [hwnd] {
    Activate(hwnd);
    return 0;
  });
  return previous;
}
