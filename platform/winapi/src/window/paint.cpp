// Update regions, WM_PAINT and device-context handles. A window keeps one
// update rectangle (the union of what was invalidated).
#include <algorithm>
#include <unordered_map>

#include "message_sources.h"
#include "window_ops.h"
#include "winapi/errors.h"
#include "winapi/gdi.h"

namespace winapi::window {
namespace {

// Handle values are handed out counting up from next in steps of 4, and each one maps to the
// window it was made for until ReleaseDC erases it.
struct DcTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, HWND> windows;
  uintptr_t next = 0x10000;
};

// The table is allocated once and never freed, so it stays valid for calls made while static
// objects are being destroyed.
DcTable& Dcs() {
  static DcTable* table = new DcTable;
  return *table;
}

// Every call gets a fresh value, even for a window that already has one out, and a null hwnd is
// stored as it is.
HDC NewDc(HWND hwnd) {
  DcTable& table = Dcs();
  std::lock_guard<std::mutex> lock(table.mutex);
  uintptr_t value = table.next;
  table.next += 4;
  table.windows.emplace(value, hwnd);
  return reinterpret_cast<HDC>(value);
}

// A zero or negative width or height counts as empty, so {5,5,5,10} is empty.
bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Gives the bounding box, which can cover more than either input: {0,0,10,10} and {20,20,30,30}
// give {0,0,30,30}.
RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The client area is taken as the whole window size placed at the origin; the caller holds
// Table().mutex.
RECT ClientRectLocked(const Window& window) {
  return RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
}

// Searches depth first in list order, testing a window before its children. An invisible window
// hides its whole subtree. A visible window of another thread is not returned, but its children
// are still searched.
bool FindDirtyLocked(const std::vector<HWND>& windows, DWORD threadId, HWND filter, HWND* found) {
  for (HWND hwnd : windows) {
    Window* window = FindLocked(hwnd);
    if (!window || !(window->style & WS_VISIBLE)) continue;
    if (window->threadId == threadId && window->dirty && (!filter || filter == hwnd ||
                                                          IsDescendantLocked(filter, hwnd))) {
      *found = hwnd;
      return true;
    }
    if (FindDirtyLocked(window->children, threadId, filter, found)) return true;
  }
  return false;
}

}  // namespace

// The thread-messages-only filter never matches a window. The window stays dirty, so it is found
// again on every look until BeginPaint or ValidateRect clears it.
bool FindPaintMessage(DWORD threadId, HWND filter, MSG* out) {
  if (filter == reinterpret_cast<HWND>(-1)) return false;
  HWND found = nullptr;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    if (!FindDirtyLocked(Table().topLevel, threadId, filter, &found)) return false;
  }
  *out = MSG{found, WM_PAINT, 0, 0, MessageTime(), PointerPosition()};
  return true;
}

}  // namespace winapi::window

using namespace winapi::window;

// The rectangle is clipped to the client area: with a 100x50 client, {-10,20,40,80} becomes
// {0,20,40,50}. An area that is empty after clipping marks nothing but still returns TRUE. The
// owner's queue is woken after the lock is released, so a waiting GetMessageW can find the
// WM_PAINT.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    RECT client = ClientRectLocked(*window);
    RECT area = rect ? RECT{std::max(rect->left, client.left), std::max(rect->top, client.top),
                            std::min(rect->right, client.right), std::min(rect->bottom, client.bottom)}
                     : client;
    if (IsEmpty(area)) return TRUE;
    window->update = window->dirty ? Union(window->update, area) : area;
    window->dirty = true;
    window->erase = window->erase || erase;
    queue = window->queue;
  }
  queue->Wake();
  return TRUE;
}

// A missing window fails without setting a last error.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) return FALSE;
  // One rectangle cannot hold what is left of it after a partial
  // validation, so only validating all of it clears it.
  if (!rect || (rect->left <= window->update.left && rect->top <= window->update.top &&
                rect->right >= window->update.right && rect->bottom >= window->update.bottom)) {
    window->dirty = false;
    window->erase = false;
  }
  return TRUE;
}

// The erase flag argument is ignored. A window that is not dirty gives an empty rectangle and
// FALSE.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) return FALSE;
  if (rect) *rect = window->dirty ? window->update : RECT{};
  return window->dirty;
}

// Runs on the window's own thread and calls the window procedure directly rather than queuing. The
// table lock is dropped first, because the procedure's BeginPaint takes it again.
BOOL UpdateWindow(HWND hwnd) {
  return static_cast<BOOL>(OnOwnerThread(hwnd, [hwnd]() -> LRESULT {
    bool needsPaint;
    {
      std::lock_guard<std::mutex> lock(Table().mutex);
      Window* window = FindLocked(hwnd);
      if (!window) return FALSE;
      needsPaint = window->dirty && IsVisibleLocked(*window);
    }
    if (needsPaint) CallProc(hwnd, WM_PAINT, 0, 0);
    return TRUE;
  }));
}

// Takes the update rectangle and erase flag and clears both, so FindPaintMessage stops reporting
// the window. rcPaint is empty when nothing was invalid.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    paint->rcPaint = window->dirty ? window->update : RECT{};
    paint->fErase = window->erase;
    window->dirty = false;
    window->erase = false;
  }
  paint->hdc = NewDc(hwnd);
  return paint->hdc;
}

// Always reports success, whether or not the handle was still outstanding.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint) ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

// A null hwnd is allowed and gives a handle mapped to no window.
HDC GetDC(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return NewDc(hwnd);
}

// The window argument is ignored. A second release of the same handle finds nothing and returns 0.
int ReleaseDC(HWND, HDC dc) {
  DcTable& table = Dcs();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.windows.erase(reinterpret_cast<uintptr_t>(dc)) ? 1 : 0;
}

// Unknown or released handles give null, and so do handles from GetDC(nullptr).
HWND WindowFromDC(HDC dc) {
  DcTable& table = Dcs();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.windows.find(reinterpret_cast<uintptr_t>(dc));
  return it == table.windows.end() ? nullptr : it->second;
}
