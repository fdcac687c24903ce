// The pointer, the key state, keyboard focus and mouse capture.
#include "winapi/input.h"

#include <atomic>

#include "presenter_hook.h"
#include "winapi/errors.h"
#include "winapi/message.h"
#include "winapi/timing.h"
#include "window_ops.h"

namespace winapi::window {
namespace {

std::mutex g_pointerMutex;
POINT g_pointer{0, 0};
// Down state of each of the 256 virtual keys, shared by all threads and read without the pointer
// mutex.
std::atomic<bool> g_keysDown[256];

bool KeyDown(int virtualKey) {
  // Keys outside 0..255 always read as up.
  return virtualKey >= 0 && virtualKey < 256 && g_keysDown[virtualKey].load();
}

bool ShiftDown() { return KeyDown(VK_SHIFT) || KeyDown(VK_LSHIFT) || KeyDown(VK_RSHIFT); }

bool ControlDown() { return KeyDown(VK_CONTROL) || KeyDown(VK_LCONTROL) || KeyDown(VK_RCONTROL); }

}  // namespace

DWORD MessageTime() { return GetTickCount(); }

POINT PointerPosition() {
  std::lock_guard<std::mutex> lock(g_pointerMutex);
  return g_pointer;
}

void FollowKeyMessage(const MSG& msg) {
  bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  // Only key-down and key-up messages change the state, with the system variants counted the same.
  // Other messages, and key codes of 256 and above, are ignored.
  if ((down || up) && msg.wParam < 256) g_keysDown[msg.wParam] = down;
}

char16_t CharacterOfKey(int key) {
  bool shift = ShiftDown();
  if (ControlDown()) {
    // Control with a letter types the letter's control character (Ctrl+A is
    // 0x01); with other keys, but those that always type theirs, nothing.
    if (key >= 'A' && key <= 'Z') return static_cast<char16_t>(key - 'A' + 1);
    if (key != VK_RETURN && key != VK_BACK && key != VK_TAB && key != VK_ESCAPE && key != VK_SPACE)
      return 0;
  }
  if (key >= 'A' && key <= 'Z') {
    // Shift and Caps Lock cancel each other: the letter is uppercase only when exactly one is
    // down, so Shift with Caps Lock gives 'a'.
    bool upper = shift != KeyDown(VK_CAPITAL);
    return static_cast<char16_t>(upper ? key : key - 'A' + 'a');
  }
  // Shift with a digit picks the symbol at that digit's index in this string; for example, Shift+2
  // gives '@'.
  if (key >= '0' && key <= '9') return static_cast<char16_t>(shift ? u")!@#$%^&*("[key - '0'] : key);
  // Numpad digits ignore Shift.
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<char16_t>(u'0' + key - VK_NUMPAD0);
  struct Symbol {
    int key;
    char16_t plain, shifted;
  };
  static const Symbol kSymbols[] = {
      {VK_SPACE, u' ', u' '},      {VK_RETURN, u'\r', u'\r'},   {VK_BACK, u'\b', u'\b'},
      {VK_TAB, u'\t', u'\t'},      {VK_ESCAPE, 0x1B, 0x1B},     {VK_OEM_1, u';', u':'},
      {VK_OEM_PLUS, u'=', u'+'},   {VK_OEM_COMMA, u',', u'<'},  {VK_OEM_MINUS, u'-', u'_'},
      {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},      {VK_OEM_3, u'`', u'~'},
      {VK_OEM_4, u'[', u'{'},      {VK_OEM_5, u'\\', u'|'},     {VK_OEM_6, u']', u'}'},
      {VK_OEM_7, u'\'', u'"'},     {VK_MULTIPLY, u'*', u'*'},   {VK_ADD, u'+', u'+'},
      {VK_SUBTRACT, u'-', u'-'},   {VK_DECIMAL, u'.', u'.'},    {VK_DIVIDE, u'/', u'/'},
  };
  // Keys missing from the table, such as arrow keys, give 0, so TranslateMessage posts no
  // character for them.
  for (const Symbol& symbol : kSymbols) {
    if (symbol.key == key) return shift ? symbol.shifted : symbol.plain;
  }
  return 0;
}

}  // namespace winapi::window

using namespace winapi::window;

namespace winapi {

void SetPointerPosition(POINT screenPoint) {
  std::lock_guard<std::mutex> lock(g_pointerMutex);
  g_pointer = screenPoint;
}

void SetKeyState(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < 256) g_keysDown[virtualKey] = down;
}

}  // namespace winapi

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = PointerPosition();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  winapi::SetPointerPosition(POINT{x, y});
  return TRUE;
}

// Only the down bit 0x8000 is ever reported, and GetKeyState returns the same value.
SHORT GetAsyncKeyState(int virtualKey) { return KeyDown(virtualKey) ? static_cast<SHORT>(0x8000) : 0; }

SHORT GetKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

HWND SetFocus(HWND hwnd) {
  // Focus is held per thread queue. An unknown handle, or a window owned by another thread, is
  // refused before anything changes.
  ThreadQueue& queue = CurrentQueue();
  HWND previous = queue.focus;
  HWND previousRoot = nullptr;
  HWND root = nullptr;
  if (hwnd) {
    std::shared_ptr<Window> window = Lookup(hwnd);
    if (!window || window->threadId != CurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if (previous == hwnd) return previous;
  queue.focus = hwnd;
  if (hwnd) {
    std::lock_guard<std::mutex> lock(Table().mutex);
    previousRoot = previous ? RootLocked(previous) : nullptr;
    root = RootLocked(hwnd);
    // Focusing a window makes its root top-level window the foreground one, set while the table is
    // locked.
    Table().foreground = root;
  }
  if (previous) CallProc(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // focus is checked again because the WM_KILLFOCUS handler may have moved it; if it has,
  // WM_SETFOCUS and the presenter notice are skipped.
  if (hwnd && queue.focus == hwnd) CallProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  // The display's keyboard follows the focus from one top-level window to
  // another.
  if (root && root != previousRoot && queue.focus == hwnd && IsWindow(root))
    TellPresenter([&](auto& p) { p.WindowActivated(root); });
  return previous;
}

HWND GetFocus() { return CurrentQueue().focus; }

HWND SetCapture(HWND hwnd) {
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    // Capture is held process-wide in the table. An unknown handle leaves it unchanged and returns
    // null.
    if (!FindLocked(hwnd)) return nullptr;
    previous = Table().capture;
    Table().capture = hwnd;
  }
  // The old holder's procedure is called after the lock is released. Capturing again for the same
  // window sends nothing.
  if (previous && previous != hwnd)
    CallProc(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return previous;
}

BOOL ReleaseCapture() {
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    previous = Table().capture;
    Table().capture = nullptr;
  }
  // Release always succeeds. A previous holder gets WM_CAPTURECHANGED with a null new owner.
  if (previous) CallProc(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard<std::mutex> lock(Table().mutex);
  return Table().capture;
}
