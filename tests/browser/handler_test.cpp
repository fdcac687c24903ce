// The client handler over a browser embedded in a host window on the X
// display: pop-ups, titles, context menus, the mouse hook with real XTest
// input, and a browser going with its host window. Skipped without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include "BrowserTestSupport.h"
#include "MouseHook.h"
#include "dui/UIPresenter.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "winapi/text.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace browsertest {
namespace {

const RECT kHostRect{100, 100, 900, 700};

class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* headless = std::getenv("VELQUIN_HEADLESS");
    if (!std::getenv("DISPLAY") || (headless && std::strcmp(headless, "1") == 0))
      GTEST_SKIP() << "no display";
    display_ = XOpenDisplay(nullptr);
    if (!display_ || !DuiLib::StartDisplayPresenter()) GTEST_SKIP() << "display not reachable";
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  void Open(CefRefPtr<RecordingHandler> handler, HostWindow& host, const std::string& page) {
    handler->hostWindow = host.hwnd();
    g_hMouseTarget = host.hwnd();
    CreateBrowserIn(host, handler.get(), pages_.Url(page));
    ASSERT_TRUE(PumpUntil([&] { return handler->loadsEnded > 0; }));
    // The page is on the screen once the embedded view has drawn it.
    ASSERT_TRUE(PumpUntil([&] { return EmbeddedViewable(host); }));
  }

  bool EmbeddedViewable(HostWindow& host) {
    Window top = DuiLib::DisplayWindowOf(host.hwnd());
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!top || !XQueryTree(display_, top, &root, &parent, &children, &count)) return false;
    bool viewable = false;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attrs{};
      if (XGetWindowAttributes(display_, children[i], &attrs) && attrs.map_state == IsViewable &&
          attrs.width > 100)
        viewable = true;
    }
    if (children) XFree(children);
    return viewable;
  }

  // Pointer input at a point of the host window's client area.
  void Move(int x, int y) {
    XTestFakeMotionEvent(display_, -1, kHostRect.left + x, kHostRect.top + y, CurrentTime);
    XFlush(display_);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(display_, button, down, CurrentTime);
    XFlush(display_);
  }

  // Mapped override-redirect windows: GTK's menus (and whatever else other
  // programs on the display show that way).
  std::set<Window> MenusShown() {
    XSync(display_, False);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
    std::set<Window> menus;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attrs{};
      if (XGetWindowAttributes(display_, children[i], &attrs) && attrs.override_redirect &&
          attrs.map_state == IsViewable)
        menus.insert(children[i]);
    }
    if (children) XFree(children);
    return menus;
  }
  // Menus shown now that were not shown before.
  size_t NewMenus(const std::set<Window>& before) {
    size_t added = 0;
    for (Window window : MenusShown()) added += before.count(window) == 0;
    return added;
  }

  // Waits until the browser's UI thread has finished what it was doing.
  void SettleUiThread() {
    std::atomic<bool> done{false};
    CefPostTask(TID_UI, CefCreateClosureTask([&] { done = true; }));
    PumpUntil([&] { return done.load(); });
  }

  Display* display_ = nullptr;
  Pages pages_;
};

TEST_F(HandlerTest, LinksWithATargetAndWindowOpenLoadInTheSameBrowser) {
  HostWindow host(u"host", kHostRect);
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  Open(handler, host, "links.html");
  CefRefPtr<CefBrowser> browser = handler->Browser();
  // Runs the script and waits until the page it opens has loaded in this
  // browser (the address changes before the new page is in).
  auto opens = [&](const std::string& script, const std::string& mark) {
    int loads = handler->loadsEnded;
    browser->GetMainFrame()->ExecuteJavaScript(script, "", 1);
    return PumpUntil([&] {
      return handler->loadsEnded > loads &&
             browser->GetMainFrame()->GetURL().ToString().find(mark) != std::string::npos;
    });
  };
  EXPECT_TRUE(opens("document.getElementById('targeted').click();", "from=link"));
  EXPECT_TRUE(opens("window.open('links.html?from=open', 'other');", "from=open"));
  // Also a window a timer asks for, with no user gesture behind it.
  EXPECT_TRUE(
      opens("setTimeout(function(){ window.open('blank.html?from=timer'); }, 10);", "from=timer"));
  SettleUiThread();
  EXPECT_EQ(handler->created, 1);
  EXPECT_EQ(handler->browserList.size(), 1u);
}

TEST_F(HandlerTest, ATitleChangeSetsTheBrowserWindowsTextNotTheHosts) {
  HostWindow host(u"host title", kHostRect);
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  Open(handler, host, "title.html");
  ASSERT_TRUE(PumpUntil([&] { return host.BrowserTitle() == u"新的 title \"2\""; }));
  WCHAR text[64] = {};
  GetWindowTextW(host.hwnd(), text, 64);
  EXPECT_EQ(std::u16string(text), u"host title");
}

TEST_F(HandlerTest, ARightClickOnThePageOrInASubFrameShowsNoMenu) {
  HostWindow host(u"host", kHostRect);
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  Open(handler, host, "context.html");
  std::set<Window> before = MenusShown();
  for (POINT at : {POINT{20, 200}, POINT{100, 400}}) {  // page background, sub-frame
    int menus = handler->menus;
    Move(at.x, at.y);
    Button(3, true);
    Button(3, false);
    ASSERT_TRUE(PumpUntil([&] { return handler->menus == menus + 1; })) << at.x << "," << at.y;
    SettleUiThread();
    EXPECT_EQ(handler->menuItemsLeft, 0);
    EXPECT_EQ(NewMenus(before), 0u);
  }
}

// The same right-click with a handler that keeps WebKit's items does show a
// menu: the check above can see one.
class KeepMenusHandler : public RecordingHandler {
 public:
  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                           CefRefPtr<CefContextMenuParams>,
                           CefRefPtr<CefMenuModel> model) override {
    menuItemsLeft = model->GetCount();
    ++menus;
  }
};

TEST_F(HandlerTest, AMenuThatKeepsItsItemsIsShown) {
  HostWindow host(u"host", kHostRect);
  CefRefPtr<RecordingHandler> handler = new KeepMenusHandler();
  Open(handler, host, "context.html");
  std::set<Window> before = MenusShown();
  Move(20, 200);
  Button(3, true);
  Button(3, false);
  ASSERT_TRUE(PumpUntil([&] { return handler->menus == 1; }));
  EXPECT_GT(handler->menuItemsLeft, 0);
  EXPECT_TRUE(PumpUntil([&] { return NewMenus(before) > 0; }));
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, 0xff1b /*Escape*/), True, CurrentTime);
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, 0xff1b), False, CurrentTime);
  XFlush(display_);
}

// Every open browser has a hook, so a message is forwarded once per open
// browser; a browser's hook goes with it.
TEST_F(HandlerTest, PointerMovesAndLeftClicksOverTheBrowserReachTheHookTarget) {
  HostWindow host(u"host", kHostRect);
  HostWindow other(u"other", RECT{950, 100, 1350, 400});
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  Open(handler, host, "blank.html");
  auto forwarded = [&](UINT message) {
    size_t count = 0;
    for (const Received& item : host.received) count += item.message == message && item.wParam == 0;
    return count;
  };
  auto click = [&] {
    size_t downs = forwarded(WM_LBUTTONDOWN), ups = forwarded(WM_LBUTTONUP);
    Button(1, true);
    EXPECT_TRUE(PumpUntil([&] { return forwarded(WM_LBUTTONDOWN) > downs; }));
    Button(1, false);
    EXPECT_TRUE(PumpUntil([&] { return forwarded(WM_LBUTTONUP) > ups; }));
    SettleUiThread();
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));  // lets late duplicates in
    EXPECT_EQ(forwarded(WM_LBUTTONDOWN) - downs, forwarded(WM_LBUTTONUP) - ups);
    return forwarded(WM_LBUTTONDOWN) - downs;
  };
  Move(200, 150);
  Move(210, 160);
  ASSERT_TRUE(PumpUntil([&] { return forwarded(WM_MOUSEMOVE) > 0; }));
  size_t perClick = click();
  ASSERT_GE(perClick, 1u);
  // The hook's lParam is its MOUSEHOOKSTRUCT, valid during the send.
  for (const Received& item : host.received) EXPECT_NE(item.lParam, 0);

  // A second browser adds a hook: one forwarding more per message.
  CefRefPtr<RecordingHandler> second = new RecordingHandler();
  Open(second, other, "blank.html");
  g_hMouseTarget = host.hwnd();
  Move(300, 300);
  EXPECT_EQ(click(), perClick + 1);

  // Once it has closed, its hook is gone too.
  second->Browser()->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(PumpUntil([&] { return second->closed == 1; }));
  Move(310, 310);
  EXPECT_EQ(click(), perClick);
}

TEST_F(HandlerTest, TheEmbeddedPageTakesKeysAndFollowsItsWindowsSize) {
  HostWindow host(u"host", kHostRect);
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  Open(handler, host, "input.html");
  Move(100, 40);
  Button(1, true);
  Button(1, false);
  // WebKit queues pointer and key events apart: type once the click is in.
  ASSERT_TRUE(PumpUntil([&] { return host.BrowserTitle() == u"focused"; }));
  for (KeySym key : {XK_a, XK_b, XK_c}) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
  }
  XFlush(display_);
  EXPECT_TRUE(PumpUntil([&] { return host.BrowserTitle() == u"typed:abc"; }))
      << winapi::ToUtf8(host.BrowserTitle());
  // With the host's window focused and the pointer elsewhere, the host's
  // keys are passed on to the embedded page.
  Window top = DuiLib::DisplayWindowOf(host.hwnd());
  XSetInputFocus(display_, top, RevertToParent, CurrentTime);
  Move(-50, -50);
  ASSERT_TRUE(PumpUntil([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus != top && focus != PointerRoot;  // passed on to the embedded window
  }));
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_d), True, CurrentTime);
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_d), False, CurrentTime);
  XFlush(display_);
  EXPECT_TRUE(PumpUntil([&] { return host.BrowserTitle() == u"typed:abcd"; }))
      << winapi::ToUtf8(host.BrowserTitle());
  // The host moves its browser's window: the page gets the new size.
  MoveWindow(host.BrowserWindow(), 0, 0, 400, 300, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return host.BrowserTitle() == u"size:400x300"; }))
      << winapi::ToUtf8(host.BrowserTitle());
}

TEST_F(HandlerTest, ABrowserGoesWithItsHostWindow) {
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  {
    HostWindow host(u"host", kHostRect);
    Open(handler, host, "blank.html");
    EXPECT_EQ(handler->browserList.size(), 1u);
  }
  ASSERT_TRUE(PumpUntil([&] { return handler->closed == 1; }));
  SettleUiThread();
  EXPECT_TRUE(handler->browserList.empty());
  EXPECT_FALSE(handler->Browser()->GetHost()->GetWindowHandle());
}

// Closing a browser without force closes its top-level window, as with a
// windowed browser; with force only the browser goes.
TEST_F(HandlerTest, CloseBrowserClosesTheHostWindowUnlessForced) {
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  HostWindow kept(u"kept", kHostRect);
  Open(handler, kept, "blank.html");
  handler->Browser()->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(PumpUntil([&] { return handler->closed == 1; }));
  EXPECT_TRUE(IsWindow(kept.hwnd()));
  EXPECT_FALSE(kept.BrowserWindow());

  CefRefPtr<RecordingHandler> other = new RecordingHandler();
  HostWindow closing(u"closing", kHostRect);
  Open(other, closing, "blank.html");
  HWND host = closing.hwnd();
  other->Browser()->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(PumpUntil([&] { return other->closed == 1; }));
  EXPECT_FALSE(IsWindow(host));
}

// A host window that goes at once, before its browser's view exists or
// before the view was embedded, takes the browser along and leaves the
// program and the layer working.
TEST_F(HandlerTest, AHostWindowThatClosesAtOnceTakesItsBrowserAlong) {
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  for (bool waitForView : {false, true}) {
    HostWindow host(u"host", kHostRect);
    handler->hostWindow = host.hwnd();
    int created = handler->created;
    CreateBrowserIn(host, handler.get(), pages_.Url("blank.html"));
    // Waiting without handling messages: the embedding is still queued.
    while (waitForView && handler->created == created)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(
      PumpUntil([&] { return handler->created > 0 && handler->closed == handler->created; }));
  HostWindow host(u"host", kHostRect);
  CefRefPtr<RecordingHandler> after = new RecordingHandler();
  Open(after, host, "blank.html");
}

}  // namespace
}  // namespace browsertest
