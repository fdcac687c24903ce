// Top-level windows as X11 windows: winapi tells of every change of a window,
// the frames painted by the paint manager are copied to the X window, and X
// input comes back as window messages.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <map>
#include <vector>
#include <memory>
#include <thread>

#include <cairo-xlib.h>
#include <cairo.h>

#include "Presenter.h"
#include "UiThread.h"
#include "dui/UIManager.h"
#include "dui/UIPresenter.h"
#include "winapi/text.h"

namespace DuiLib {
namespace {

struct Mirror {
  Window window = 0;
  int width = 0;
  int height = 0;
  bool mapped = false;
  unsigned long cursor = 0;  // None: the default pointer
  XIC input = nullptr;       // the input method's context (Chinese input)
  SIZE shaped{0, 0};         // the size the window's rounded shape was cut for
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

class X11Presenter : public winapi::WindowPresenter {
 public:
  explicit X11Presenter(Display* display) : display_(display), thread_(std::this_thread::get_id()) {
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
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
  }
  ~X11Presenter() override {
    for (auto& [hwnd, mirror] : mirrors_) {
      if (mirror.input) XDestroyIC(mirror.input);
      XDestroyWindow(display_, mirror.window);
    }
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
    XSetWindowAttributes attrs{};
    attrs.background_pixel = WhitePixel(display_, DefaultScreen(display_));
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       KeyPressMask | KeyReleaseMask | LeaveWindowMask | FocusChangeMask |
                       StructureNotifyMask;
    mirror.window = XCreateWindow(display_, DefaultRootWindow(display_), rc.left, rc.top,
                                  mirror.width, mirror.height, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWBackPixel | CWEventMask, &attrs);
    XSetWMProtocols(display_, mirror.window, &deleteWindow_, 1);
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
    mirror->mapped = visible;
    if (visible) {
      XMapRaised(display_, mirror->window);
      KeepTopmostAbove(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
    } else {
      XUnmapWindow(display_, mirror->window);
    }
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
    if (it->second.input) XDestroyIC(it->second.input);
    XDestroyWindow(display_, it->second.window);
    mirrors_.erase(it);
    if (dragging_ == hwnd) dragging_ = nullptr;
    XFlush(display_);
  }

  void ForegroundRequested(HWND hwnd) override {
    if (!OnOwnThread()) return;
    Mirror* mirror = Find(hwnd);
    if (!mirror || !mirror->mapped) return;
    XRaiseWindow(display_, mirror->window);
    KeepTopmostAbove(hwnd);
    XSetInputFocus(display_, mirror->window, RevertToParent, CurrentTime);
    XFlush(display_);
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
    XFlush(display_);
  }

  void DispatchEvents() override {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (XFilterEvent(&event, None)) continue;  // taken by the input method
      auto it = windows_.find(event.xany.window);
      if (it != windows_.end()) Handle(it->second, event);
    }
  }

  void Show(HWND hwnd, cairo_surface_t* frame, const RECT& painted) {
    if (!OnOwnThread()) return;
    Mirror* mirror = Find(hwnd);
    if (!mirror || !mirror->mapped || !frame) return;
    if (painted.right <= painted.left || painted.bottom <= painted.top) return;
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hwnd);
    if (manager && manager->GetRoundCorner().cx > 0) CutRoundCorners(*mirror, manager->GetRoundCorner().cx);
    cairo_surface_t* target =
        cairo_xlib_surface_create(display_, mirror->window, DefaultVisual(display_, DefaultScreen(display_)),
                                  mirror->width, mirror->height);
    cairo_t* cr = cairo_create(target);
    // Only the part painted again goes to the display.
    cairo_rectangle(cr, painted.left, painted.top, painted.right - painted.left,
                    painted.bottom - painted.top);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    // A round trip: the frame is on the screen when this returns.
    XSync(display_, False);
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

 private:
  // Only the windows of the thread that runs the presenter are mirrored (the
  // skins' windows all live there), so the tables need no lock.
  bool OnOwnThread() const { return std::this_thread::get_id() == thread_; }

  Mirror* Find(HWND hwnd) {
    auto it = mirrors_.find(hwnd);
    return it == mirrors_.end() ? nullptr : &it->second;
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
      case Expose:
        if (event.xexpose.count == 0) InvalidateRect(hwnd, nullptr, FALSE);
        break;
      case ButtonPress:
      case ButtonRelease: {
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
      case FocusIn:
        // Focus that moved between our window and an embedded one inside it
        // changes nothing for the window as a whole.
        if (event.xfocus.detail == NotifyInferior) break;
        TellEmbeddedFocus(hwnd, true);
        if (Mirror* mirror = Find(hwnd); mirror && mirror->input) XSetICFocus(mirror->input);
        if (enabled && GetFocus() != hwnd) SetFocus(hwnd);
        break;
      case FocusOut:
        if (event.xfocus.detail == NotifyInferior) break;
        TellEmbeddedFocus(hwnd, false);
        if (Mirror* mirror = Find(hwnd); mirror && mirror->input) XUnsetICFocus(mirror->input);
        break;
      case KeyPress:
      case KeyRelease:
        if (enabled) Key(hwnd, event);
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_ && enabled)
          PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      default:
        break;
    }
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
        {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE},
        {XK_BackSpace, VK_BACK}, {XK_Tab, VK_TAB},        {XK_Delete, VK_DELETE},
        {XK_Left, VK_LEFT},      {XK_Right, VK_RIGHT},    {XK_Home, VK_HOME},
        {XK_End, VK_END},        {XK_space, VK_SPACE},
    };
    WPARAM vk = 0;
    for (const Mapping& m : kKeys)
      if (m.sym == sym) vk = m.vk;
    if (!vk && sym >= XK_a && sym <= XK_z) vk = 'A' + (sym - XK_a);
    if (!vk && sym >= XK_A && sym <= XK_Z) vk = 'A' + (sym - XK_A);
    if (!vk && sym >= XK_0 && sym <= XK_9) vk = '0' + (sym - XK_0);
    bool down = event.type == KeyPress;
    winapi::SetKeyState(0x10 /*VK_SHIFT*/, (event.xkey.state & ShiftMask) != 0);
    if (vk) {
      // The message loop's TranslateMessage makes the key's character.
      winapi::SetKeyState(static_cast<int>(vk), down);
      PostMessageW(hwnd, down ? WM_KEYDOWN : WM_KEYUP, vk, 1);
      return;
    }
    if (!down) return;
    // Other keys, and whatever the input method composed, come as characters.
    for (char16_t ch : winapi::FromUtf8(text))
      if (ch >= 0x20 && ch != 0x7F) PostMessageW(hwnd, WM_CHAR, ch, 1);
  }

  Display* display_;
  std::thread::id thread_;
  XIM inputMethod_ = nullptr;
  Cursor handCursor_, textCursor_;
  Atom deleteWindow_, wmState_, wmStateAbove_, motifHints_, wmName_, utf8_, xembed_;
  std::map<HWND, Mirror> mirrors_;
  std::map<Window, HWND> windows_;
  std::map<HWND, Embedded> embedded_;  // by child window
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

}  // namespace DuiLib
