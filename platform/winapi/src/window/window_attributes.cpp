// Window attributes: styles, long values, text, properties and relations.
#include <algorithm>
#include <cstring>

#include "presenter_hook.h"
#include "window_class.h"
#include "window_ops.h"
#include "window_registry.h"
#include "winapi/errors.h"
#include "winapi/input.h"
#include "winapi/message.h"

// The error set by AccessLong when an index falls outside the window's extra bytes.
#define ERROR_INVALID_INDEX 1413L

namespace winapi::window {
namespace {

// Returned by GetDesktopWindow, by SetParent for a window that was top-level, and by
// GetAncestor(GA_PARENT) for a window without a parent.
const HWND kDesktopWindow = MakeHandle(0, 0x10010);

// An integer name becomes "#" followed by its decimal digits, so 42 becomes u"#42". String names
// are used unchanged, so the string "#42" and the integer 42 share a key.
std::u16string PropertyKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    std::u16string key = u"#";
    for (char c : std::to_string(reinterpret_cast<ULONG_PTR>(name))) key += static_cast<char16_t>(c);
    return key;
  }
  return name;
}

// Copies at most maxCount-1 characters plus a terminator and returns the count without the
// terminator: "hello" with maxCount 3 gives "he" and 2. A null buffer or a maxCount of 0 or less
// writes nothing and returns 0.
int CopyText(const std::u16string& text, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  int count = std::min(static_cast<int>(text.size()), maxCount - 1);
  std::copy(text.begin(), text.begin() + count, buffer);
  buffer[count] = 0;
  return count;
}

// Reads or writes a long value; `set` is null for reads. width is 4 for the
// LONG calls and 8 for the LONG_PTR ones (it matters for extra bytes only).
LONG_PTR AccessLong(HWND hwnd, int index, const LONG_PTR* set, size_t width) {
  // The whole read-and-replace happens under the table lock, so other table users never see a
  // half-done swap.
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Returns the old value widened to LONG_PTR and stores the new one converted to the field's own
  // type, so narrower fields drop high bits.
  auto swap = [&](auto& field) {
    LONG_PTR old = static_cast<LONG_PTR>(field);
    if (set) field = static_cast<std::remove_reference_t<decltype(field)>>(*set);
    return old;
  };
  switch (index) {
    case GWLP_WNDPROC: {
      LONG_PTR old = reinterpret_cast<LONG_PTR>(window->proc);
      if (set) window->proc = reinterpret_cast<WNDPROC>(*set);
      return old;
    }
    case GWLP_HINSTANCE: {
      LONG_PTR old = reinterpret_cast<LONG_PTR>(window->instance);
      if (set) window->instance = reinterpret_cast<HINSTANCE>(*set);
      return old;
    }
    case GWLP_HWNDPARENT: {
      // A read gives the parent for a child and the owner otherwise. A write changes only the
      // owner, and only for a window without a parent.
      LONG_PTR old = reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
      if (set && !window->parent) window->owner = reinterpret_cast<HWND>(*set);
      return old;
    }
    case GWLP_ID:
      return swap(window->id);
    case GWL_STYLE: {
      LONG old = static_cast<LONG>(swap(window->style));
      // Maximised by its style alone, the window has no placement to return
      // to: a restore keeps the rectangle it is given meanwhile.
      if (set && (window->style & WS_MAXIMIZE) && !(old & WS_MAXIMIZE)) window->restoreRect = RECT{};
      return old;
    }
    case GWL_EXSTYLE: {
      DWORD topmost = window->exStyle & WS_EX_TOPMOST;  // only SetWindowPos changes it
      LONG_PTR old = static_cast<LONG>(swap(window->exStyle));
      // Example: a topmost window given an exStyle of 0 keeps WS_EX_TOPMOST, while the value
      // returned is the full old style.
      window->exStyle = (window->exStyle & ~WS_EX_TOPMOST) | topmost;
      return old;
    }
    case GWLP_USERDATA:
      return swap(window->userData);
    default:
      break;
  }
  // Any index not handled above addresses extra bytes and must leave width bytes inside them: with
  // 8 extra bytes, index 4 works for width 4 but fails for width 8. Negative indexes fail here.
  if (index < 0 || static_cast<size_t>(index) + width > window->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR old = 0;
  BYTE* field = window->extra.data() + index;
  // memcpy allows extra-byte offsets that are not aligned, and the 4-byte value is sign-extended
  // into the LONG_PTR result.
  if (width == sizeof(LONG)) {
    LONG value;
    std::memcpy(&value, field, sizeof value);
    old = value;
    if (set) {
      value = static_cast<LONG>(*set);
      std::memcpy(field, &value, sizeof value);
    }
  } else {
    std::memcpy(&old, field, sizeof old);
    if (set) std::memcpy(field, set, sizeof *set);
  }
  return old;
}

}  // namespace

// Null text is stored as empty. The registry and the presenter are told only after the lock is
// released; an unknown window returns silently.
void StoreWindowText(HWND hwnd, LPCWSTR text) {
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    Window* window = FindLocked(hwnd);
    if (!window) return;
    window->text = text ? text : u"";
  }
  SyncRegistryEntry(hwnd);
  TellPresenter([&](auto& p) { p.WindowTextChanged(hwnd); });
}

LRESULT CopyWindowText(HWND hwnd, LPWSTR buffer, int maxCount) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  return window ? CopyText(window->text, buffer, maxCount) : 0;
}

}  // namespace winapi::window

using namespace winapi::window;

BOOL IsWindow(HWND hwnd) {
  // Remote handles are looked up through FindRemoteWindow without taking the table lock.
  if (IsRemoteHandle(hwnd)) return FindRemoteWindow(hwnd).has_value();
  std::lock_guard<std::mutex> lock(Table().mutex);
  return FindLocked(hwnd) != nullptr;
}

BOOL IsWindowEnabled(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  return window && !(window->style & WS_DISABLED);
}

BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  return IsDescendantLocked(parent, hwnd);
}

LONG GetWindowLongW(HWND hwnd, int index) {
  return static_cast<LONG>(AccessLong(hwnd, index, nullptr, sizeof(LONG)));
}

// The last error is cleared first so that a caller can tell a stored 0 from a failure, since
// failures in AccessLong set an error.
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  LONG_PTR wide = value;
  SetLastError(0);
  return static_cast<LONG>(AccessLong(hwnd, index, &wide, sizeof(LONG)));
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  return AccessLong(hwnd, index, nullptr, sizeof(LONG_PTR));
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  SetLastError(0);
  return AccessLong(hwnd, index, &value, sizeof(LONG_PTR));
}

// Goes through WM_SETTEXT so that the window procedure sees the change; remote windows are
// refused.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd) || IsRemoteHandle(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  // The buffer is emptied first, so it holds a terminated string even when the call fails.
  if (text && maxCount > 0) text[0] = 0;
  if (IsRemoteHandle(hwnd)) {
    auto remote = FindRemoteWindow(hwnd);
    if (!remote) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    return CopyText(remote->title, text, maxCount);
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(CopyWindowText(hwnd, text, maxCount));
}

// An unknown window gives 0 without setting an error.
int GetWindowTextLengthW(HWND hwnd) {
  if (IsRemoteHandle(hwnd)) {
    auto remote = FindRemoteWindow(hwnd);
    return remote ? static_cast<int>(remote->title.size()) : 0;
  }
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  return window ? static_cast<int>(window->text.size()) : 0;
}

int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
  if (IsRemoteHandle(hwnd)) {
    auto remote = FindRemoteWindow(hwnd);
    return remote ? CopyText(remote->className, className, maxCount) : 0;
  }
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CopyText(window->windowClass->name, className, maxCount);
}

// Runs on the window's thread and returns whether the window was disabled before. When disabling,
// focus on the window or one of its descendants is cleared. WM_ENABLE and the presenter notice
// come after the lock is released.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  return static_cast<BOOL>(OnOwnerThread(hwnd, [=]() -> LRESULT {
    bool wasDisabled;
    {
      std::lock_guard<std::mutex> lock(Table().mutex);
      Window* window = FindLocked(hwnd);
      if (!window) return FALSE;
      wasDisabled = window->style & WS_DISABLED;
      // The requested state already holds, so nothing is sent and the old state is returned.
      if (wasDisabled == !enable) return wasDisabled;
      window->style = enable ? (window->style & ~WS_DISABLED) : (window->style | WS_DISABLED);
    }
    if (!enable) {
      HWND focus = GetFocus();
      if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    }
    CallProc(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    TellPresenter([&](auto& p) { p.WindowEnabled(hwnd, enable); });
    return wasDisabled;
  }));
}

// A child gives its parent, a popup gives its owner, and any other window gives null.
HWND GetParent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) return nullptr;
  if (window->style & WS_CHILD) return window->parent;
  return (window->style & WS_POPUP) ? window->owner : nullptr;
}

// Refuses to make a window its own parent or to move it under one of its descendants. The window
// is moved to the front of its new sibling list and gains or loses WS_CHILD. A window that had no
// parent returns the desktop handle.
HWND SetParent(HWND child, HWND newParent) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(child);
  Window* parent = newParent ? FindLocked(newParent) : nullptr;
  if (!window || (newParent && !parent) || child == newParent ||
      (newParent && IsDescendantLocked(child, newParent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = window->parent;
  std::vector<HWND>& siblings = SiblingsLocked(*window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
  window->parent = newParent;
  if (newParent) {
    window->style = (window->style & ~WS_POPUP) | WS_CHILD;
    parent->children.insert(parent->children.begin(), child);
  } else {
    window->style &= ~WS_CHILD;
    Table().topLevel.insert(Table().topLevel.begin(), child);
  }
  return old ? old : GetDesktopWindow();
}

HWND GetWindow(HWND hwnd, UINT command) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // GW_OWNER and GW_CHILD are answered before the sibling list is looked up.
  if (command == GW_OWNER) return window->owner;
  if (command == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  const std::vector<HWND>& siblings = SiblingsLocked(*window);
  auto self = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      // A window not found among its siblings gives null for next and previous, because self is
      // then the end iterator.
      return self + 1 < siblings.end() ? *(self + 1) : nullptr;
    case GW_HWNDPREV:
      return self > siblings.begin() ? *(self - 1) : nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) return nullptr;
  switch (flags) {
    case GA_PARENT:
      // A window without a parent reports the desktop as its parent.
      return window->parent ? window->parent : kDesktopWindow;
    case GA_ROOT:
      return RootLocked(hwnd);
    case GA_ROOTOWNER: {
      HWND root = RootLocked(hwnd);
      // Follows owners upward from the root until an owner is null or no longer in the table; the
      // last window found is returned.
      for (Window* owner = FindLocked(FindLocked(root)->owner); owner; owner = FindLocked(owner->owner))
        root = owner->handle;
      return root;
    }
    default:
      return nullptr;
  }
}

HWND GetDesktopWindow() { return kDesktopWindow; }

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (IsRemoteHandle(hwnd)) {
    auto remote = FindRemoteWindow(hwnd);
    if (!remote) return 0;
    // The process id comes from the handle itself rather than from the window's entry.
    if (processId) *processId = HandleProcessId(hwnd);
    return remote->threadId;
  }
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId) *processId = HandleProcessId(hwnd);
  return window->threadId;
}

// An existing entry with the same key is overwritten; a null name fails.
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window || !name) return FALSE;
  window->props[PropertyKey(name)] = data;
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window || !name) return nullptr;
  auto it = window->props.find(PropertyKey(name));
  return it == window->props.end() ? nullptr : it->second;
}

// Returns the value that was removed, or null when there was none.
HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  Window* window = FindLocked(hwnd);
  if (!window || !name) return nullptr;
  auto it = window->props.find(PropertyKey(name));
  if (it == window->props.end()) return nullptr;
  HANDLE data = it->second;
  window->props.erase(it);
  return data;
}
