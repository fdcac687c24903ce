/*
 * Holds this process's window table and the handle scheme that tells windows apart across the
 * user's processes. A handle packs the process id above a per-process serial. The *Locked helpers
 * expect the caller to hold the table mutex, while Lookup, CallProc and OnOwnerThread take it
 * themselves. ForgetThreadWindows drops an ended thread's windows from every list and then deletes
 * their registry entries.
 */
#include "window_table.h"

#include <unistd.h>

#include <algorithm>

#include "window_registry.h"
#include "winapi/errors.h"

namespace winapi::window {

static_assert(sizeof(HWND) == 8, "window handles carry the process id in their upper half");

WindowTable& Table() {
  static WindowTable* table = new WindowTable;  // outlives every thread's exit
  return *table;
}

HWND MakeHandle(uint32_t processId, uint32_t serial) {
  // For example pid 1234 (0x4D2) and serial 5 give 0x000004D200000005; HandleProcessId and
  // HandleSerial split it back.
  return reinterpret_cast<HWND>((static_cast<uint64_t>(processId) << 32) | serial);
}

uint32_t HandleProcessId(HWND hwnd) {
  return static_cast<uint32_t>(reinterpret_cast<uint64_t>(hwnd) >> 32);
}

uint32_t HandleSerial(HWND hwnd) {
  return static_cast<uint32_t>(reinterpret_cast<uint64_t>(hwnd));
}

bool IsRemoteHandle(HWND hwnd) {
  // The process id is cached once; a handle whose upper half is 0 is never remote.
  static const uint32_t self = static_cast<uint32_t>(getpid());
  uint32_t pid = HandleProcessId(hwnd);
  return pid != 0 && pid != self;
}

Window* FindLocked(HWND hwnd) {
  WindowTable& table = Table();
  auto it = table.windows.find(hwnd);
  return it == table.windows.end() ? nullptr : it->second.get();
}

bool IsVisibleLocked(const Window& window) {
  const Window* current = &window;
  while (current) {
    // Visible only when each window up to the top-level one has WS_VISIBLE; an ancestor missing
    // from the table gives false.
    if (!(current->style & WS_VISIBLE)) return false;
    if (!current->parent) return true;
    current = FindLocked(current->parent);
  }
  return false;
}

bool IsDescendantLocked(HWND ancestor, HWND hwnd) {
  // The walk starts from hwnd's parent, so a window is not its own descendant, and an unknown hwnd
  // gives false.
  for (Window* current = FindLocked(hwnd); current && current->parent;
       current = FindLocked(current->parent)) {
    if (current->parent == ancestor) return true;
  }
  return false;
}

HWND RootLocked(HWND hwnd) {
  Window* current = FindLocked(hwnd);
  while (current && current->parent) {
    Window* parent = FindLocked(current->parent);
    // A parent missing from the table stops the walk at the last window found.
    if (!parent) break;
    current = parent;
  }
  return current ? current->handle : nullptr;
}

std::vector<HWND>& SiblingsLocked(const Window& window) {
  if (window.parent) {
    if (Window* parent = FindLocked(window.parent)) return parent->children;
  }
  // Windows without a parent, or whose parent is unknown, count among the top-level list.
  return Table().topLevel;
}

std::shared_ptr<Window> Lookup(HWND hwnd) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.windows.find(hwnd);
  // The shared_ptr keeps the Window alive after the lock drops, even if it is erased from the
  // table.
  return it == table.windows.end() ? nullptr : it->second;
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (Window* window = FindLocked(hwnd)) proc = window->proc;
  }
  // The procedure is read under the lock but called without it, so it can call functions that take
  // the lock; an unknown window gives 0.
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT OnOwnerThread(HWND hwnd, std::function<LRESULT()> op) {
  std::shared_ptr<Window> window = Lookup(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // On the owner thread op runs at once; otherwise it is wrapped in a SentCall and the result
  // comes from CallOnThread.
  if (window->threadId == CurrentThreadId()) return op();
  auto call = std::make_shared<SentCall>();
  call->hwnd = hwnd;
  call->task = std::move(op);
  return CallOnThread(*window->queue, std::move(call));
}

void ForgetThreadWindows(DWORD threadId) {
  std::vector<HWND> gone;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (auto it = table.windows.begin(); it != table.windows.end();) {
      if (it->second->threadId == threadId) {
        gone.push_back(it->first);
        // erase returns the next iterator, so the loop advances only when nothing was erased.
        it = table.windows.erase(it);
      } else {
        ++it;
      }
    }
    auto isGone = [&](HWND hwnd) { return std::find(gone.begin(), gone.end(), hwnd) != gone.end(); };
    table.topLevel.erase(std::remove_if(table.topLevel.begin(), table.topLevel.end(), isGone),
                         table.topLevel.end());
    for (auto& [handle, window] : table.windows) {
      window->children.erase(
          std::remove_if(window->children.begin(), window->children.end(), isGone),
          window->children.end());
    }
    // A foreground or capture window that is gone is cleared so no stale handle remains.
    if (isGone(table.foreground)) table.foreground = nullptr;
    if (isGone(table.capture)) table.capture = nullptr;
  }
  // Registry files are deleted after the table lock is released, since deletion takes g_writeMutex
  // and does file I/O.
  for (HWND hwnd : gone) RemoveRegistryEntry(hwnd);
}

}  // namespace winapi::window
