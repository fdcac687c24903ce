// The presenter hook: a window framework that mirrors windows on a display
// installs one. winapi keeps the windows' state and draws nothing; the
// presenter hears of every change and feeds display input back in.
#pragma once

#include "winapi/types.h"

namespace winapi {

class WindowPresenter {
 public:
  virtual ~WindowPresenter() = default;
  // Called on the thread that owns the window, after winapi's own state
  // changed. WindowCreated comes before WM_NCCREATE, so that the presenter
  // knows a window before anything else is said about it; WindowDestroyed
  // comes between WM_DESTROY and WM_NCDESTROY, while the handle is still a
  // window. WindowMoved also follows minimising, maximising and restoring
  // (IsIconic and IsZoomed tell which).
  virtual void WindowCreated(HWND) {}
  virtual void WindowShown(HWND, bool /*visible*/) {}
  virtual void WindowMoved(HWND, const RECT& /*windowRect*/) {}
  virtual void WindowZOrderChanged(HWND, bool /*topmost*/) {}
  virtual void WindowTextChanged(HWND) {}
  virtual void WindowEnabled(HWND, bool /*enabled*/) {}
  virtual void WindowDestroyed(HWND) {}
  // SetForegroundWindow / BringWindowToTop, also when another process asks.
  virtual void ForegroundRequested(HWND) {}
  // The keyboard focus moved into another top-level window of the thread
  // (shown with an activating command, clicked, focused, or the owner of an
  // active window that went away): that window is to get the display's
  // keyboard.
  virtual void WindowActivated(HWND /*topLevel*/) {}
  // A descriptor that the message wait of the thread which installed the
  // presenter also watches (e.g. the X connection). When it is readable that
  // thread calls DispatchEvents, which turns display events into window
  // messages. Mouse messages are to be posted (PostMessageW), so that they
  // pass the thread's WH_MOUSE hooks on their way to the window. Keys are
  // posted as WM_KEYDOWN/WM_KEYUP; TranslateMessage in the message loop adds
  // WM_CHAR for keys that type a character.
  virtual int EventFd() { return -1; }
  virtual void DispatchEvents() {}
  // Whether display events were already read off the descriptor (a display
  // library reads ahead while it draws), so the descriptor stays quiet
  // although DispatchEvents has work. The wait asks before it blocks.
  virtual bool HasQueuedEvents() { return false; }
  // Windows of another toolkit inside ours (a browser view in a GtkPlug):
  // the display window that shows a top-level window, 0 when none does;
  // and a native window that is to be shown in a child window's place,
  // following the child's rectangle, visibility and life (XEmbed).
  virtual unsigned long NativeWindowOf(HWND /*topLevel*/) { return 0; }
  virtual void EmbedNativeWindow(HWND /*child*/, unsigned long /*nativeWindow*/) {}
};

// Installs the presenter (null removes it). The calling thread is the one
// whose message wait watches EventFd.
void SetWindowPresenter(WindowPresenter* presenter);
WindowPresenter* GetWindowPresenter();

// On the presenter's thread (the thread of the windows it shows): the
// display window of hwnd's top-level window (0 without a presenter), and
// the embedding of a native window in a child window's place.
unsigned long NativeWindowOf(HWND hwnd);
void EmbedNativeWindow(HWND child, unsigned long nativeWindow);

}  // namespace winapi
