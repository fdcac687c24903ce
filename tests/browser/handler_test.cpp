// The client handler over a browser embedded in a host window on the X
// display: pop-ups, titles, context menus, the mouse hook with real XTest
// input, and a browser going with its host window. Skipped without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "BrowserTestSupport.h"
#include "MouseHook.h"
#include "dui/UIPresenter.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace browsertest {
namespace {

const RECT kHostRect{100, 100, 900, 700};

class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* headless = std::getenv("VELQUIN_HEADLESS");
    if (!std::getenv("DISPLAY") || (headless && std::strcmp(headless, "1") == 0)) GTEST_SKIP() << "no display";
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

  // Mapped override-redirect windows: GTK's menus.
  int MenusShown() {
    XSync(display_, False);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
    int menus = 0;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attrs{};
      if (XGetWindowAttributes(display_, children[i], &attrs) && attrs.override_redirect &&
          attrs.map_state == IsViewable)
        ++menus;
    }
    if (children) XFree(children);
    return menus;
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
  HostWindow host;
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  Open(handler, host, "links.html");
  CefRefPtr<CefBrowser> browser = handler->Browser();
  browser->GetMainFrame()->ExecuteJavaScript("document.getElementById('targeted').click();", "", 1);
  ASSERT_TRUE(PumpUntil([&] { return browser->GetMainFrame()->GetURL().ToString().find("from=link") != std::string::npos; }));
  browser->GetMainFrame()->ExecuteJavaScript("window.open('links.html?from=open', 'other');", "", 1);
  ASSERT_TRUE(PumpUntil([&] { return browser->GetMainFrame()->GetURL().ToString().find("from=open") != std::string::npos; }));
  SettleUiThread();
  EXPECT_EQ(handler->created, 1);
  EXPECT_EQ(handler->browserList.size(), 1u);
}

TEST_F(HandlerTest, ATitleChangeSetsTheBrowserWindowsTextNotTheHosts) {
  HostWindow host(u"host title");
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  Open(handler, host, "title.html");
  ASSERT_TRUE(PumpUntil([&] { return host.BrowserTitle() == u"新的 title \"2\""; }));
  WCHAR text[64] = {};
  GetWindowTextW(host.hwnd(), text, 64);
  EXPECT_EQ(std::u16string(text), u"host title");
}

TEST_F(HandlerTest, ARightClickOnThePageOrInASubFrameShowsNoMenu) {
  HostWindow host;
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  Open(handler, host, "context.html");
  int before = MenusShown();
  for (POINT at : {POINT{20, 200}, POINT{100, 400}}) {  // page background, sub-frame
    int menus = handler->menus;
    Move(at.x, at.y);
    Button(3, true);
    Button(3, false);
    ASSERT_TRUE(PumpUntil([&] { return handler->menus == menus + 1; })) << at.x << "," << at.y;
    SettleUiThread();
    EXPECT_EQ(handler->menuItemsLeft, 0);
    EXPECT_EQ(MenusShown(), before);
  }
}

// The same right-click with a handler that keeps WebKit's items does show a
// menu: the check above can see one.
class KeepMenusHandler : public RecordingHandler {
 public:
  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                           CefRefPtr<CefMenuModel> model) override {
    menuItemsLeft = model->GetCount();
    ++menus;
  }
};

TEST_F(HandlerTest, AMenuThatKeepsItsItemsIsShown) {
  HostWindow host;
  CefRefPtr<RecordingHandler> handler = new KeepMenusHandler();
  Open(handler, host, "context.html");
  int before = MenusShown();
  Move(20, 200);
  Button(3, true);
  Button(3, false);
  ASSERT_TRUE(PumpUntil([&] { return handler->menus == 1; }));
  EXPECT_GT(handler->menuItemsLeft, 0);
  EXPECT_TRUE(PumpUntil([&] { return MenusShown() > before; }));
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, 0xff1b /*Escape*/), True, CurrentTime);
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, 0xff1b), False, CurrentTime);
  XFlush(display_);
}

// Every browser made in the process adds a hook for good, so a message is
// forwarded once per browser created so far (each test runs in a process
// of its own; run together, earlier tests add theirs).
TEST_F(HandlerTest, PointerMovesAndLeftClicksOverTheBrowserReachTheHookTarget) {
  HostWindow host;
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
    PumpUntil([] { return false; }, 100);  // lets late duplicates in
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
}

TEST_F(HandlerTest, ABrowserGoesWithItsHostWindow) {
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  {
    HostWindow host;
    Open(handler, host, "blank.html");
    EXPECT_EQ(handler->browserList.size(), 1u);
  }
  ASSERT_TRUE(PumpUntil([&] { return handler->closed == 1; }));
  SettleUiThread();
  EXPECT_TRUE(handler->browserList.empty());
  EXPECT_FALSE(handler->Browser()->GetHost()->GetWindowHandle());
}

}  // namespace
}  // namespace browsertest
