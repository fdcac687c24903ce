// Top-level windows as X11 windows: winapi tells of every change of a window,
// the frames painted by the paint manager are copied to the X window, and X
// input comes back as window messages.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <map>
#include <vector>
#include <memory>
#include <thread>

#include <cairo.h>

#include "Presenter.h"
#include "UiThread.h"
#include "X11FrameSender.h"
#include "dui/UIManager.h"
#include "dui/UIPresenter.h"
#include "winapi/text.h"

namespace DuiLib {
namespace {

struct Mirror {
  Window window = 0;
  int width = 0;
  int height = 0;
  bool shown = false;        // visible for winapi
  bool mapped = false;       // mapped by us, which waits for the first frame
  bool viewable = false;     // on the screen (a window manager maps it later)
  unsigned long cursor = 0;  // None: the default pointer
  XIC input = nullptr;       // the input method's context (Chinese input)
  SIZE shaped{0, 0};         // the size the window's rounded shape was cut for
  // The request that sent the last frame of the whole window: exposures the
  // display reported before it are drawn over already.
  unsigned long wholeFrameRequest = 0;
};

// XEmbed messages of the embedder's side.
enum XEmbedMessage : long {
  kXEmbedEmbeddedNotify = 0,
  kXEmbedWindowActivate = 1,
  kXEmbedWindowDeactivate = 2,
  kXEmbedFocusIn = 4,
  kXEmbedFocusOut = 5,
};

// A native window (another toolkit's XEmbed client) in a child window's place.
struct Embedded {
  Window window = 0;
  HWND topLevel = nullptr;
};

// Embedded windows belong to another client (the browser layer's GTK),
// which may destroy one while we still act on it. That only happens while
// that layer runs, and its toolkit's X error handler (GDK's) then ignores
// errors of connections it did not open, such as ours.

// Asking for the keyboard races with the window manager and with windows
// going away: a refused focus request is no fault.
XErrorHandler g_previousErrorHandler = nullptr;
Display* g_presenterDisplay = nullptr;
// The core protocol's request codes (X11/Xproto.h, whose BOOL clashes with ours).
constexpr unsigned char kGetPropertyRequest = 20;
constexpr unsigned char kSetInputFocusRequest = 42;

int IgnoreFocusErrors(Display* display, XErrorEvent* error) {
  if (display == g_presenterDisplay &&
      (error->request_code == kSetInputFocusRequest || error->request_code == kGetPropertyRequest ||
       TakeSharedMemoryError(*error)))
    return 0;
  return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}

class X11Presenter : public winapi::WindowPresenter {
 public:
  explicit X11Presenter(Display* display)
      : display_(display),
        thread_(std::this_thread::get_id()),
        frames_(std::make_unique<X11FrameSender>(display)) {
    wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    takeFocus_ = XInternAtom(display_, "WM_TAKE_FOCUS", False);
    activeWindow_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    wmCheck_ = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    textTarget_ = XInternAtom(display_, "TEXT", False);
    pasteProperty_ = XInternAtom(display_, "VELQUIN_PASTE", False);
    wmState_ = XInternAtom(display_, "_NET_WM_STATE", False);
    wmStateAbove_ = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
    motifHints_ = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    wmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    xembed_ = XInternAtom(display_, "_XEMBED", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    // Text input goes through the desktop's input method (XMODIFIERS), else
    // through Xlib's own.
    XSetLocaleModifiers("");
    inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (!inputMethod_) {
      XSetLocaleModifiers("@im=none");
      inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    }
    handCursor_ = XCreateFontCursor(display_, XC_hand2);
    textCursor_ = XCreateFontCursor(display_, XC_xterm);
    // Owns what the program puts on the clipboard, whichever window goes.
    clipboardWindow_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, 0, nullptr);
    XSelectInput(display_, clipboardWindow_, PropertyChangeMask);
  }
  ~X11Presenter() override {
    for (auto& [hwnd, mirror] : mirrors_) {
      if (mirror.input) XDestroyIC(mirror.input);
      XDestroyWindow(display_, mirror.window);
    }
    XDestroyWindow(display_, clipboardWindow_);
    frames_.reset();
    if (inputMethod_) XCloseIM(inputMethod_);
    XFreeCursor(display_, handCursor_);
    XFreeCursor(display_, textCursor_);
    XCloseDisplay(display_);
  }

  void WindowCreated(HWND hwnd) override {
    if (!OnOwnThread()) return;
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) return;
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    Mirror mirror;
    mirror.width = std::max<int>(1, rc.right - rc.left);
    mirror.height = std::max<int>(1, rc.bottom - rc.top);
    // No background: until its first frame is drawn, a window shows what
    // was there, never a blank area.
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       KeyPressMask | KeyReleaseMask | LeaveWindowMask | FocusChangeMask |
                       StructureNotifyMask;
    mirror.window = XCreateWindow(display_, DefaultRootWindow(display_), rc.left, rc.top,
                                  mirror.width, mirror.height, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWBackPixmap | CWEventMask, &attrs);
    // The window takes the keyboard when the window manager gives it, and
    // hears of it (WM_TAKE_FOCUS) so that a window under a modal one can
    // pass it on.
    Atom protocols[] = {deleteWindow_, takeFocus_};
    XSetWMProtocols(display_, mirror.window, protocols, 2);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display_, mirror.window, &wmHints);
    // An owned window (a dialog) stays with its owner.
    if (Window owner = XWindowOf(GetWindow(hwnd, GW_OWNER)))
      XSetTransientForHint(display_, mirror.window, owner);
    // The framework draws captions and frames itself.
    long hints[5] = {2, 0, 0, 0, 0};
    XChangeProperty(display_, mirror.window, motifHints_, motifHints_, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XSizeHints size{};
    size.flags = USPosition | PPosition;
    size.x = rc.left;
    size.y = rc.top;
    XSetWMNormalHints(display_, mirror.window, &size);
    if (inputMethod_) {
      mirror.input = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                               XNClientWindow, mirror.window, XNFocusWindow, mirror.window, nullptr);
      long filtered = 0;
      if (mirror.input && !XGetICValues(mirror.input, XNFilterEvents, &filtered, nullptr))
        XSelectInput(display_, mirror.window, attrs.event_mask | filtered);
    }
    mirrors_[hwnd] = mirror;
    windows_[mirror.window] = hwnd;
    WindowTextChanged(hwnd);
    if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) SetAbove(mirror.window, true);
    XFlush(display_);
  }

  void WindowShown(HWND hwnd, bool visible) override {
    if (!OnOwnThread()) return;
    if (auto it = embedded_.find(hwnd); it != embedded_.end()) {
      if (visible)
        XMapWindow(display_, it->second.window);
      else
        XUnmapWindow(display_, it->second.window);
      XFlush(display_);
      return;
    }
    Mirror* mirror = Find(hwnd);
    if (!mirror) return;
    mirror->shown = visible;
    if (visible) {
      // A framework window is mapped with its first frame (Show): one that is
      // shown and goes again before it has drawn anything never reaches the
      // screen. A plain window draws no frame of ours, so it goes on at once.
      if (!CPaintManagerUI::FromWindow(hwnd)) {
        Map(hwnd, *mirror);
        XFlush(display_);
        return;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
    if (mirror->mapped) XUnmapWindow(display_, mirror->window);
    mirror->mapped = mirror->viewable = false;
    XFlush(display_);
  }

  void WindowMoved(HWND hwnd, const RECT& rc) override {
    if (!OnOwnThread()) return;
    if (auto it = embedded_.find(hwnd); it != embedded_.end()) {
      PlaceEmbedded(hwnd, it->second);
      return;
    }
    Mirror* mirror = Find(hwnd);
    if (!mirror) return;
    mirror->width = std::max<int>(1, rc.right - rc.left);
    mirror->height = std::max<int>(1, rc.bottom - rc.top);
    XMoveResizeWindow(display_, mirror->window, rc.left, rc.top, mirror->width, mirror->height);
    XFlush(display_);
  }

  void WindowZOrderChanged(HWND hwnd, bool topmost) override {
    if (!OnOwnThread()) return;
    Mirror* mirror = Find(hwnd);
    if (!mirror) return;
    SetAbove(mirror->window, topmost);
    XRaiseWindow(display_, mirror->window);
    KeepTopmostAbove(hwnd);
    XFlush(display_);
  }

  void WindowTextChanged(HWND hwnd) override {
    if (!OnOwnThread()) return;
    Mirror* mirror = Find(hwnd);
    if (!mirror) return;
    WCHAR title[260] = {};
    GetWindowTextW(hwnd, title, 260);
    std::string utf8 = winapi::ToUtf8(title);
    XStoreName(display_, mirror->window, utf8.c_str());
    XChangeProperty(display_, mirror->window, wmName_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XFlush(display_);
  }

  void WindowDestroyed(HWND hwnd) override {
    if (!OnOwnThread()) return;
    if (auto embedded = embedded_.find(hwnd); embedded != embedded_.end()) {
      // The native window's owner destroys it; until then it must not go
      // down with our window, so it leaves for the root, unmapped.
      XUnmapWindow(display_, embedded->second.window);
      XReparentWindow(display_, embedded->second.window, DefaultRootWindow(display_), 0, 0);
      embedded_.erase(embedded);
      XFlush(display_);
      return;
    }
    auto it = mirrors_.find(hwnd);
    if (it == mirrors_.end()) return;
    ReleaseForeignChildren(it->second.window);
    windows_.erase(it->second.window);
    if (xFocus_ == it->second.window) xFocus_ = 0;
    if (wantFocus_ == hwnd) wantFocus_ = nullptr;
    if (it->second.input) XDestroyIC(it->second.input);
    frames_->Forget(it->second.window);
    XDestroyWindow(display_, it->second.window);
    mirrors_.erase(it);
    if (dragging_ == hwnd) dragging_ = nullptr;
    XFlush(display_);
  }

  void ForegroundRequested(HWND hwnd) override {
    if (!OnOwnThread()) return;
    Mirror* mirror = Find(hwnd);
    if (!mirror) return;
    if (mirror->mapped) {
      XRaiseWindow(display_, mirror->window);
      KeepTopmostAbove(hwnd);
    }
    TakeFocus(hwnd);
  }

  void WindowActivated(HWND hwnd) override {
    // Focus that came from the display goes back to nobody.
    if (!OnOwnThread() || followingDisplay_) return;
    Mirror* mirror = Find(hwnd);
    if (!mirror || (mirror->viewable && xFocus_ == mirror->window)) return;
    TakeFocus(hwnd);
  }

  int EventFd() override { return ConnectionNumber(display_); }
  bool HasQueuedEvents() override { return XQLength(display_) > 0; }

  unsigned long NativeWindowOf(HWND topLevel) override {
    if (!OnOwnThread()) return 0;
    return XWindowOf(topLevel);
  }

  // The XEmbed embedder's part: the client's window is already a child of
  // ours (it was made with ours as its parent), but stays unmapped and
  // 1 x 1 until we place and map it.
  void EmbedNativeWindow(HWND child, unsigned long nativeWindow) override {
    if (!OnOwnThread() || !IsWindow(child)) return;
    Embedded embedded{static_cast<Window>(nativeWindow), GetAncestor(child, GA_ROOT)};
    Mirror* mirror = Find(embedded.topLevel);
    if (!mirror) return;
    embedded_[child] = embedded;
    PlaceEmbedded(child, embedded);
    SendXEmbed(embedded.window, kXEmbedEmbeddedNotify, 0, static_cast<long>(mirror->window), 0);
    if (IsWindowVisible(child)) XMapWindow(display_, embedded.window);
    SendXEmbed(embedded.window, kXEmbedWindowActivate, 0, 0, 0);
    SendXEmbed(embedded.window, kXEmbedFocusIn, 0 /*XEMBED_FOCUS_CURRENT*/, 0, 0);
    // A window that has the keyboard already hands it on to its new page.
    if (xFocus_ == mirror->window && IsWindowVisible(child))
      XSetInputFocus(display_, embedded.window, RevertToParent, CurrentTime);
    XFlush(display_);
  }

  void DispatchEvents() override {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (XFilterEvent(&event, None)) continue;  // taken by the input method
      if (event.xany.window == clipboardWindow_) {
        ClipboardEvent(event);
        continue;
      }
      auto it = windows_.find(event.xany.window);
      if (it != windows_.end()) Handle(it->second, event);
    }
  }

  void Show(HWND hwnd, cairo_surface_t* frame, const RECT& painted) {
    if (!OnOwnThread()) return;
    Mirror* mirror = Find(hwnd);
    if (!mirror || !mirror->shown || !frame) return;
    RECT area = painted;
    const bool first = !mirror->mapped;
    if (first) area = RECT{0, 0, mirror->width, mirror->height};  // the first frame goes whole
    if (area.right <= area.left || area.bottom <= area.top) return;
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hwnd);
    if (manager && manager->GetRoundCorner().cx > 0) CutRoundCorners(*mirror, manager->GetRoundCorner().cx);
    frames_->Compose(mirror->window, mirror->width, mirror->height, frame, area);
    // The window goes on the screen in the same flush as its first frame.
    if (first) XMapRaised(display_, mirror->window);
    if (area.left <= 0 && area.top <= 0 && area.right >= mirror->width &&
        area.bottom >= mirror->height)
      mirror->wholeFrameRequest = NextRequest(display_);
    frames_->Send(mirror->window, mirror->width, mirror->height, frame, area);
    if (first) Mapped(hwnd, *mirror);
  }

  // Another client's windows inside ours (a plug not embedded yet) must
  // not go down with ours: their owner destroys them.
  void ReleaseForeignChildren(Window window) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
      XUnmapWindow(display_, children[i]);
      XReparentWindow(display_, children[i], root, 0, 0);
    }
    if (children) XFree(children);
  }

  void PlaceEmbedded(HWND child, const Embedded& embedded) {
    RECT child_rect{}, top_rect{};
    GetWindowRect(child, &child_rect);
    GetWindowRect(embedded.topLevel, &top_rect);
    int width = std::max<int>(1, child_rect.right - child_rect.left);
    int height = std::max<int>(1, child_rect.bottom - child_rect.top);
    XMoveResizeWindow(display_, embedded.window, child_rect.left - top_rect.left,
                      child_rect.top - top_rect.top, width, height);
    XFlush(display_);
  }

  void SendXEmbed(Window window, long message, long detail, long data1, long data2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = xembed_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = data1;
    event.xclient.data.l[4] = data2;
    XSendEvent(display_, window, False, NoEventMask, &event);
  }

  // The embedded window of a top-level window that is shown, 0 for none.
  Window ShownEmbeddedOf(HWND topLevel) {
    for (auto& [child, embedded] : embedded_)
      if (embedded.topLevel == topLevel && IsWindowVisible(child)) return embedded.window;
    return 0;
  }

  // A window that holds an embedded one passes the keyboard focus on to
  // it, so that keys reach it as they are typed.
  void TellEmbeddedFocus(HWND hwnd, bool focused) {
    Window target = ShownEmbeddedOf(hwnd);
    if (!target) return;
    SendXEmbed(target, focused ? kXEmbedWindowActivate : kXEmbedWindowDeactivate, 0, 0, 0);
    SendXEmbed(target, focused ? kXEmbedFocusIn : kXEmbedFocusOut, 0, 0, 0);
    if (focused) XSetInputFocus(display_, target, RevertToParent, CurrentTime);
    XFlush(display_);
  }

  Window XWindowOf(HWND hwnd) {
    Mirror* mirror = Find(hwnd);
    return mirror ? mirror->window : 0;
  }

  // The clipboard is ours from now on, holding text.
  bool PutOnClipboard(const std::u16string& text) {
    clipboardText_ = winapi::ToUtf8(text);
    XSetSelectionOwner(display_, clipboard_, clipboardWindow_, lastUserTime_);
    XFlush(display_);
    return XGetSelectionOwner(display_, clipboard_) == clipboardWindow_;
  }

  // The clipboard's text, asked of whoever holds it.
  bool TakeFromClipboard(std::u16string& text) {
    Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner == clipboardWindow_) {
      text = winapi::FromUtf8(clipboardText_);
      return true;
    }
    text.clear();
    if (owner == None) return true;
    for (Atom target : {utf8_, XA_STRING}) {
      std::string bytes;
      if (!ConvertClipboard(target, bytes)) continue;
      if (target == XA_STRING) {  // Latin-1
        std::u16string latin;
        for (unsigned char c : bytes) latin += static_cast<char16_t>(c);
        text = latin;
      } else {
        text = winapi::FromUtf8(bytes);
      }
      return true;
    }
    return false;
  }

 private:
  // Only the windows of the thread that runs the presenter are mirrored (the
  // skins' windows all live there), so the tables need no lock.
  bool OnOwnThread() const { return std::this_thread::get_id() == thread_; }

  Mirror* Find(HWND hwnd) {
    auto it = mirrors_.find(hwnd);
    return it == mirrors_.end() ? nullptr : &it->second;
  }

  // Puts a shown window on the screen.
  void Map(HWND hwnd, Mirror& mirror) {
    XMapRaised(display_, mirror.window);
    Mapped(hwnd, mirror);
  }

  // What follows a window's map request.
  void Mapped(HWND hwnd, Mirror& mirror) {
    mirror.mapped = true;
    KeepTopmostAbove(hwnd);
    // Without a window manager the window is on the screen at once; with
    // one, once the manager has mapped it (MapNotify).
    if (!WindowManagerRunning()) mirror.viewable = true;
    if (wantFocus_ == hwnd) TakeFocus(hwnd);
  }

  bool WindowManagerRunning() {
    auto supportingWindow = [&](Window of) -> Window {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      Window found = 0;
      if (XGetWindowProperty(display_, of, wmCheck_, 0, 1, False, XA_WINDOW, &type, &format, &count,
                             &after, &data) == Success &&
          data && type == XA_WINDOW && format == 32 && count == 1)
        found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
      if (data) XFree(data);
      return found;
    };
    // A manager that has gone leaves its mark on the root window behind; its
    // check window tells.
    Window check = supportingWindow(DefaultRootWindow(display_));
    return check && supportingWindow(check) == check;
  }

  // Gives the window the display's keyboard as soon as it is on the screen.
  // A window manager is asked as well, so that it knows the active window,
  // unless the manager itself is offering the keyboard.
  void TakeFocus(HWND hwnd, bool askManager = true) {
    Mirror* mirror = Find(hwnd);
    if (!mirror) return;
    // Focus events older than this request tell of changes it overtakes.
    focusSerial_ = NextRequest(display_);
    if (!mirror->viewable) {
      wantFocus_ = hwnd;
      return;
    }
    wantFocus_ = nullptr;
    if (askManager && WindowManagerRunning()) {
      XEvent request{};
      request.xclient.type = ClientMessage;
      request.xclient.window = mirror->window;
      request.xclient.message_type = activeWindow_;
      request.xclient.format = 32;
      request.xclient.data.l[0] = 1;  // from an application
      request.xclient.data.l[1] = static_cast<long>(lastUserTime_);
      request.xclient.data.l[2] = static_cast<long>(xFocus_);
      XSendEvent(display_, DefaultRootWindow(display_), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &request);
    }
    XSetInputFocus(display_, mirror->window, RevertToParent, CurrentTime);
    // The focus arrives from inside when an embedded page had it last, and
    // such a change is not passed on: hand the keyboard on here.
    TellEmbeddedFocus(hwnd, true);
    XFlush(display_);
  }

  // The keyboard goes to the thread's active window: the modal window that
  // disabled the one the user reached for.
  void FocusActiveWindow(HWND disabled, bool askManager = true) {
    HWND active = GetActiveWindow();
    Mirror* mirror =
        active && active != disabled && IsWindowEnabled(active) ? Find(active) : nullptr;
    if (!mirror || !mirror->mapped) return;
    XRaiseWindow(display_, mirror->window);
    KeepTopmostAbove(active);
    TakeFocus(active, askManager);
  }

  void ClipboardEvent(const XEvent& event) {
    if (event.type == SelectionClear) {
      clipboardText_.clear();
      return;
    }
    if (event.type != SelectionRequest) return;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Old clients name no property: the target's name serves.
    Atom property = request.property == None ? request.target : request.property;
    reply.xselection.property = None;
    if (request.selection == clipboard_) {
      if (request.target == targets_) {
        Atom offered[] = {targets_, utf8_, XA_STRING, textTarget_};
        XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(offered), 4);
        reply.xselection.property = property;
      } else if (request.target == utf8_ || request.target == XA_STRING ||
                 request.target == textTarget_) {
        Atom type = request.target == XA_STRING ? XA_STRING : utf8_;
        XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(clipboardText_.data()),
                        static_cast<int>(clipboardText_.size()));
        reply.xselection.property = property;
      }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

  // Asks the clipboard's owner for its text in the target's form and waits
  // a little for the answer; other events stay queued meanwhile.
  bool ConvertClipboard(Atom target, std::string& bytes) {
    XDeleteProperty(display_, clipboardWindow_, pasteProperty_);
    XConvertSelection(display_, clipboard_, target, pasteProperty_, clipboardWindow_,
                      lastUserTime_);
    XFlush(display_);
    XEvent event;
    bool answered = false;
    for (int waits = 0; waits < 40 && !answered; ++waits) {
      answered = XCheckTypedWindowEvent(display_, clipboardWindow_, SelectionNotify, &event);
      if (answered) break;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 50);
    }
    if (!answered || event.xselection.property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool read =
        XGetWindowProperty(display_, clipboardWindow_, pasteProperty_, 0, 1 << 20, True,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        format == 8 && (type == utf8_ || type == XA_STRING);
    if (read && data) bytes.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return read;
  }

  // After an ordinary window was raised, the topmost windows go above it
  // again, as they stay on Windows. A window manager keeps them there by
  // their "above" state; without one (a bare test display) nobody would.
  void KeepTopmostAbove(HWND raised) {
    if (GetWindowLongW(raised, GWL_EXSTYLE) & WS_EX_TOPMOST) return;
    for (const auto& [hwnd, mirror] : mirrors_) {
      if (mirror.mapped && (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST))
        XRaiseWindow(display_, mirror.window);
    }
  }

  void SetAbove(Window window, bool above) {
    auto it = windows_.find(window);
    Mirror* mirror = it == windows_.end() ? nullptr : Find(it->second);
    if (mirror && mirror->mapped) {
      // A mapped window asks the window manager (EWMH), which owns the state.
      XEvent request{};
      request.xclient.type = ClientMessage;
      request.xclient.window = window;
      request.xclient.message_type = wmState_;
      request.xclient.format = 32;
      request.xclient.data.l[0] = above ? 1 : 0;  // add / remove
      request.xclient.data.l[1] = static_cast<long>(wmStateAbove_);
      request.xclient.data.l[3] = 1;
      XSendEvent(display_, DefaultRootWindow(display_), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &request);
    }
    if (above)
      XChangeProperty(display_, window, wmState_, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&wmStateAbove_), 1);
    else
      XDeleteProperty(display_, window, wmState_);
  }

  // Whether a press at a client point starts moving the window: inside the
  // skin's caption band and not on a control that takes clicks.
  bool StartsDrag(HWND hwnd, POINT pt) {
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hwnd);
    if (!manager) return false;
    const RECT& caption = manager->GetCaptionRect();
    if (pt.y < caption.top || pt.y >= caption.bottom) return false;
    CControlUI* control = manager->FindControl(pt);
    return !control || !(control->GetControlFlags() & (UIFLAG_SETCURSOR | UIFLAG_TABSTOP));
  }

  void Handle(HWND hwnd, const XEvent& event) {
    bool enabled = IsWindowEnabled(hwnd);
    switch (event.type) {
      case Expose: {
        // A window is mapped with its first frame, and exposed before the
        // frame arrives: that exposure needs no second paint.
        Mirror* mirror = Find(hwnd);
        if (mirror && event.xany.serial < mirror->wholeFrameRequest) break;
        RECT exposed{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                     event.xexpose.y + event.xexpose.height};
        InvalidateRect(hwnd, &exposed, FALSE);
        break;
      }
      case ButtonPress:
      case ButtonRelease: {
        if (event.type == ButtonPress) lastUserTime_ = event.xbutton.time;
        if (event.type == ButtonPress && enabled) ClickActivates(hwnd);
        if (event.type == ButtonPress && !enabled) FocusActiveWindow(hwnd);
        if (event.xbutton.button != Button1) break;
        bool down = event.type == ButtonPress;
        winapi::SetPointerPosition(POINT{event.xbutton.x_root, event.xbutton.y_root});
        winapi::SetKeyState(0x01 /*VK_LBUTTON*/, down);
        if (!enabled) break;
        POINT pt{event.xbutton.x, event.xbutton.y};
        if (down && StartsDrag(hwnd, pt)) {
          dragging_ = hwnd;
          dragOrigin_ = pt;
        }
        if (!down) dragging_ = nullptr;
        PostMessageW(hwnd, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
                     MAKELPARAM(pt.x, pt.y));
        break;
      }
      case MotionNotify: {
        POINT screen{event.xmotion.x_root, event.xmotion.y_root};
        winapi::SetPointerPosition(screen);
        if (!enabled) break;
        if (dragging_ == hwnd) {
          SetWindowPos(hwnd, nullptr, screen.x - dragOrigin_.x, screen.y - dragOrigin_.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          break;
        }
        UpdateCursor(hwnd, POINT{event.xmotion.x, event.xmotion.y});
        WPARAM keys = (event.xmotion.state & Button1Mask) ? MK_LBUTTON : 0;
        PostMessageW(hwnd, WM_MOUSEMOVE, keys, MAKELPARAM(event.xmotion.x, event.xmotion.y));
        break;
      }
      case LeaveNotify:
        if (enabled) PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
        break;
      case FocusIn: {
        // Focus that moved between our window and an embedded one inside it
        // changes nothing for the window as a whole; the keyboard that came
        // back from an embedded page goes on to it again.
        if (event.xfocus.detail == NotifyInferior) {
          TellEmbeddedFocus(hwnd, true);
          break;
        }
        Mirror* mirror = Find(hwnd);
        if (mirror) xFocus_ = mirror->window;
        TellEmbeddedFocus(hwnd, true);
        if (mirror && mirror->input) XSetICFocus(mirror->input);
        // A change that a later request of ours overtook is over already,
        // and so is any while a window that is to have the keyboard is on
        // its way to the screen.
        if (event.xany.serial < focusSerial_ || (wantFocus_ && wantFocus_ != hwnd)) break;
        if (!enabled) {
          FocusActiveWindow(hwnd);
          break;
        }
        HWND focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus)) {
          followingDisplay_ = true;
          SetFocus(hwnd);
          followingDisplay_ = false;
        }
        break;
      }
      case FocusOut:
        if (event.xfocus.detail == NotifyInferior) break;
        if (Mirror* mirror = Find(hwnd); mirror && xFocus_ == mirror->window) xFocus_ = 0;
        TellEmbeddedFocus(hwnd, false);
        if (Mirror* mirror = Find(hwnd); mirror && mirror->input) XUnsetICFocus(mirror->input);
        break;
      case KeyPress:
      case KeyRelease:
        if (enabled) Key(hwnd, event);
        break;
      case MapNotify:
        if (Mirror* mirror = Find(hwnd); mirror && mirror->mapped) {
          mirror->viewable = true;
          if (wantFocus_ == hwnd) TakeFocus(hwnd);
        }
        break;
      case UnmapNotify:
        if (Mirror* mirror = Find(hwnd)) mirror->viewable = false;
        break;
      case ClientMessage: {
        if (event.xclient.message_type != wmProtocols_) break;
        auto protocol = static_cast<Atom>(event.xclient.data.l[0]);
        if (protocol == deleteWindow_ && enabled) PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (protocol == takeFocus_) {
          // The manager gives the keyboard to the window (or, when it is
          // under a modal one, we pass it on); asking it back would start
          // the offer again.
          lastUserTime_ = static_cast<Time>(event.xclient.data.l[1]);
          if (enabled)
            TakeFocus(hwnd, false);
          else
            FocusActiveWindow(hwnd, false);
        }
        break;
      }
      default:
        break;
    }
  }

  // A click into a window makes it the active one with the keyboard, as a
  // window manager would (there may be none).
  void ClickActivates(HWND hwnd) {
    SetActiveWindow(hwnd);
    Mirror* mirror = Find(hwnd);
    if (mirror && xFocus_ != mirror->window && wantFocus_ != hwnd) TakeFocus(hwnd);
  }

  // Skins with round corners (the toast) get a window of that shape.
  void CutRoundCorners(Mirror& mirror, int radius) {
    if (mirror.shaped.cx == mirror.width && mirror.shaped.cy == mirror.height) return;
    mirror.shaped = SIZE{mirror.width, mirror.height};
    radius = std::min({radius, mirror.width / 2, mirror.height / 2});
    std::vector<XRectangle> rows;
    for (int y = 0; y < radius; ++y) {
      double dy = radius - y - 0.5;
      auto inset = static_cast<short>(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy)));
      auto width = static_cast<unsigned short>(mirror.width - 2 * inset);
      rows.push_back(XRectangle{inset, static_cast<short>(y), width, 1});
      rows.push_back(XRectangle{inset, static_cast<short>(mirror.height - 1 - y), width, 1});
    }
    rows.push_back(XRectangle{0, static_cast<short>(radius), static_cast<unsigned short>(mirror.width),
                              static_cast<unsigned short>(mirror.height - 2 * radius)});
    XShapeCombineRectangles(display_, mirror.window, ShapeBounding, 0, 0, rows.data(),
                            static_cast<int>(rows.size()), ShapeSet, Unsorted);
  }

  // A hand over what takes clicks, a text cursor over edits.
  void UpdateCursor(HWND hwnd, POINT pt) {
    Mirror* mirror = Find(hwnd);
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hwnd);
    if (!mirror || !manager) return;
    CControlUI* control = manager->FindControl(pt);
    Cursor cursor = None;
    if (control && control->IsEnabled() && (control->GetControlFlags() & UIFLAG_SETCURSOR))
      cursor = control->GetInterface(DUI_CTR_EDIT) ? textCursor_ : handCursor_;
    if (cursor == mirror->cursor) return;
    mirror->cursor = cursor;
    if (cursor == None)
      XUndefineCursor(display_, mirror->window);
    else
      XDefineCursor(display_, mirror->window, cursor);
  }

  void Key(HWND hwnd, const XEvent& event) {
    XKeyEvent copy = event.xkey;
    char buffer[256];
    KeySym sym = NoSymbol;
    std::string text;  // what the key (or the input method) typed, UTF-8
    Mirror* mirror = Find(hwnd);
    if (event.type == KeyPress && mirror && mirror->input) {
      Status status = 0;
      int n = Xutf8LookupString(mirror->input, &copy, buffer, sizeof(buffer) - 1, &sym, &status);
      if (status == XLookupChars || status == XLookupBoth) text.assign(buffer, std::max(n, 0));
      if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
    } else {
      int n = XLookupString(&copy, buffer, sizeof(buffer) - 1, &sym, nullptr);
      if (event.type == KeyPress) text.assign(buffer, std::max(n, 0));
    }
    struct Mapping {
      KeySym sym;
      WPARAM vk;
    };
    static const Mapping kKeys[] = {
        {XK_Return, VK_RETURN},  {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE},
        {XK_BackSpace, VK_BACK}, {XK_Tab, VK_TAB},         {XK_Delete, VK_DELETE},
        {XK_Left, VK_LEFT},      {XK_Right, VK_RIGHT},     {XK_Home, VK_HOME},
        {XK_End, VK_END},        {XK_space, VK_SPACE},     {XK_Up, VK_UP},
        {XK_Down, VK_DOWN},      {XK_Insert, VK_INSERT},   {XK_KP_Delete, VK_DELETE},
        {XK_KP_Home, VK_HOME},   {XK_KP_End, VK_END},      {XK_KP_Left, VK_LEFT},
        {XK_KP_Right, VK_RIGHT},
    };
    WPARAM vk = 0;
    for (const Mapping& m : kKeys)
      if (m.sym == sym) vk = m.vk;
    if (!vk && sym >= XK_a && sym <= XK_z) vk = 'A' + (sym - XK_a);
    if (!vk && sym >= XK_A && sym <= XK_Z) vk = 'A' + (sym - XK_A);
    if (!vk && sym >= XK_0 && sym <= XK_9) vk = '0' + (sym - XK_0);
    bool down = event.type == KeyPress;
    if (down) lastUserTime_ = event.xkey.time;
    // Shift and Control reach the window as keys of their own, in the order
    // they were pressed; the key state follows the messages as they are
    // handled, so each key meets the modifiers that were down with it.
    bool shiftKey = sym == XK_Shift_L || sym == XK_Shift_R;
    bool controlKey = sym == XK_Control_L || sym == XK_Control_R;
    FollowModifier(hwnd, VK_SHIFT, shiftKey ? down : (event.xkey.state & ShiftMask) != 0,
                   shiftDown_);
    FollowModifier(hwnd, VK_CONTROL, controlKey ? down : (event.xkey.state & ControlMask) != 0,
                   controlDown_);
    if (shiftKey || controlKey) return;
    if (vk) {
      // The message loop's TranslateMessage makes the key's character.
      PostMessageW(hwnd, down ? WM_KEYDOWN : WM_KEYUP, vk, 1);
      return;
    }
    if (!down) return;
    // Other keys, and whatever the input method composed, come as characters.
    for (char16_t ch : winapi::FromUtf8(text))
      if (ch >= 0x20 && ch != 0x7F) PostMessageW(hwnd, WM_CHAR, ch, 1);
  }

  void FollowModifier(HWND hwnd, WPARAM vk, bool down, bool& posted) {
    if (down == posted) return;
    posted = down;
    PostMessageW(hwnd, down ? WM_KEYDOWN : WM_KEYUP, vk, 1);
  }

  Display* display_;
  std::thread::id thread_;
  bool shiftDown_ = false, controlDown_ = false;  // as last posted
  XIM inputMethod_ = nullptr;
  Cursor handCursor_, textCursor_;
  Atom wmProtocols_, deleteWindow_, takeFocus_, activeWindow_, wmCheck_, wmState_, wmStateAbove_,
      motifHints_, wmName_, utf8_, xembed_, clipboard_, targets_, textTarget_, pasteProperty_;
  Window clipboardWindow_ = 0;
  std::string clipboardText_;  // UTF-8, what we hold on the clipboard
  Time lastUserTime_ = CurrentTime;
  Window xFocus_ = 0;         // our window that has the display's keyboard
  HWND wantFocus_ = nullptr;  // to get it once it is on the screen
  unsigned long focusSerial_ = 0;
  bool followingDisplay_ = false;  // winapi's focus follows the display's
  std::map<HWND, Mirror> mirrors_;
  std::map<Window, HWND> windows_;
  std::map<HWND, Embedded> embedded_;  // by child window
  std::unique_ptr<X11FrameSender> frames_;
  HWND dragging_ = nullptr;
  POINT dragOrigin_{0, 0};
};

// Started, used and stopped on the UI thread (UiThread.h); the window hooks
// that winapi calls on other threads ignore those threads' windows.
X11Presenter* g_presenter = nullptr;

int SystemBoxPresenter(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return ShowSystemMessageBox(owner, text, caption, type);
}

}  // namespace

bool StartDisplayPresenter() {
  CheckUiThread("the display presenter");
  if (g_presenter) return true;
  const char* headless = std::getenv("VELQUIN_HEADLESS");
  const char* display = std::getenv("DISPLAY");
  if ((headless && std::strcmp(headless, "1") == 0) || !display || !*display) return false;
  XInitThreads();
  // Xlib reads typed text in the user's character set.
  setlocale(LC_CTYPE, "");
  Display* connection = XOpenDisplay(nullptr);
  if (!connection) return false;
  g_presenterDisplay = connection;
  g_previousErrorHandler = XSetErrorHandler(IgnoreFocusErrors);
  g_presenter = new X11Presenter(connection);
  winapi::SetWindowPresenter(g_presenter);
  winapi::SetMessageBoxPresenter(SystemBoxPresenter);
  return true;
}

void StopDisplayPresenter() {
  CheckUiThread("the display presenter");
  if (!g_presenter) return;
  winapi::SetMessageBoxPresenter(nullptr);
  winapi::SetWindowPresenter(nullptr);
  delete g_presenter;
  g_presenter = nullptr;
  // Another library may have put its handler in since; it stays.
  XErrorHandler current = XSetErrorHandler(g_previousErrorHandler);
  if (current != IgnoreFocusErrors) XSetErrorHandler(current);
  g_previousErrorHandler = nullptr;
  g_presenterDisplay = nullptr;
}

bool IsDisplayPresenterRunning() {
  CheckUiThread("the display presenter");
  return g_presenter != nullptr;
}

void FramePainted(HWND hWnd, cairo_surface_t* surface, const RECT& painted) {
  CheckUiThread("the display presenter");
  if (g_presenter) g_presenter->Show(hWnd, surface, painted);
}

unsigned long DisplayWindowOf(HWND hWnd) {
  CheckUiThread("the display presenter");
  return g_presenter ? g_presenter->XWindowOf(hWnd) : 0;
}

bool PutOnDisplayClipboard(const std::u16string& text) {
  CheckUiThread("the display presenter");
  return g_presenter && g_presenter->PutOnClipboard(text);
}

bool TakeFromDisplayClipboard(std::u16string& text) {
  CheckUiThread("the display presenter");
  return g_presenter && g_presenter->TakeFromClipboard(text);
}

}  // namespace DuiLib
