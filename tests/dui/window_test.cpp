// Windows of the framework over winapi, without a display: creation builds
// the skin, posted input reaches controls, modal loops nest and end in turn.
#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "dui/UIlib.h"
#include "dui/WinImplBase.h"
#include "winapi/paths.h"

using namespace DuiLib;

namespace {

const char16_t* kWindowSkin = uR"(<Window size="320,200" caption="0,0,0,30">
  <VerticalLayout name="root" bkcolor="#FF204060">
    <HorizontalLayout height="40">
      <Button name="ok" text="OK" width="100" bkcolor="#FFFFFFFF"/>
      <Button name="closebtn" text="X" width="40"/>
      <Edit name="field"/>
    </HorizontalLayout>
    <Label name="caption" text="窗口" textcolor="#FFFFFFFF"/>
  </VerticalLayout>
</Window>)";

// A window whose behaviour the test gives: what an "ok" click does and what
// a custom message does.
class TestWindow : public WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"DuiTestWindow"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return kWindowSkin; }
  void InitWindow() override { initialised = true; }
  void Notify(TNotifyUI& msg) override {
    seen.push_back(msg.sType.str() + u":" + (msg.pSender ? msg.pSender->GetName().str() : u""));
    WindowImplBase::Notify(msg);
  }
  void OnClick(TNotifyUI& msg) override {
    if (msg.pSender->GetName() == u"ok" && onOk) onOk();
    WindowImplBase::OnClick(msg);
  }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM /*lParam*/, BOOL& bHandled) override {
    if (uMsg == WM_APP && onApp) {
      onApp(wParam);
      return 0;
    }
    bHandled = FALSE;
    return 0;
  }
  void OnFinalMessage(HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    finalised = true;
  }

  HWND Make(HWND owner = nullptr) {
    return Create(owner, u"test", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  }
  // Posts a click at the centre of a named control (the window is shown and
  // painted first, so that its controls have their places).
  void PostClick(LPCWSTR name) {
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    UpdateWindow(m_hWnd);
    CControlUI* control = m_PaintManager.FindControl(name);
    const RECT& rc = control->GetPos();
    LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PostMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(m_hWnd, WM_LBUTTONUP, 0, at);
  }

  bool initialised = false;
  bool finalised = false;
  std::vector<std::u16string> seen;
  std::function<void()> onOk;
  std::function<void(WPARAM)> onApp;
};

// Drops a quit request that a test left in the thread's queue.
void DrainQueue() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace

TEST(WindowTest, CreateBuildsTheSkinAndSizesTheWindow) {
  TestWindow window;
  HWND hwnd = window.Make();
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(window.initialised);
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  EXPECT_EQ(rc.right - rc.left, 320);
  EXPECT_EQ(rc.bottom - rc.top, 200);
  EXPECT_NE(window.GetPaintManager().FindControl(u"ok"), nullptr);
  EXPECT_EQ(CPaintManagerUI::FromWindow(hwnd), &window.GetPaintManager());
  DestroyWindow(hwnd);
  EXPECT_TRUE(window.finalised);
  EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST(WindowTest, ShowModalReturnsTheResultGivenToClose) {
  TestWindow window;
  window.Make();
  window.onApp = [&](WPARAM result) { window.Close(static_cast<UINT>(result)); };
  PostMessageW(window.GetHWND(), WM_APP, 7, 0);
  EXPECT_EQ(window.ShowModal(), 7u);
  EXPECT_TRUE(window.finalised);
}

TEST(WindowTest, PostedClickReachesTheButtonAndCloseButtonCloses) {
  TestWindow window;
  window.Make();
  bool okClicked = false;
  window.onOk = [&] {
    okClicked = true;
    window.PostClick(u"closebtn");
  };
  window.PostClick(u"ok");
  EXPECT_EQ(window.ShowModal(), static_cast<UINT>(IDOK));
  EXPECT_TRUE(okClicked);
  EXPECT_NE(std::find(window.seen.begin(), window.seen.end(), u"windowinit:root"), window.seen.end());
  EXPECT_NE(std::find(window.seen.begin(), window.seen.end(), u"click:ok"), window.seen.end());
}

TEST(WindowTest, EscapeClosesByDefaultAndTypingReachesTheFocusedEdit) {
  TestWindow window;
  window.Make();
  auto* field = static_cast<CEditUI*>(window.GetPaintManager().FindControl(u"field"));
  window.PostClick(u"field");
  for (char16_t c : std::u16string(u"ab")) PostMessageW(window.GetHWND(), WM_CHAR, c, 1);
  PostMessageW(window.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(window.ShowModal(), static_cast<UINT>(IDOK));
  EXPECT_EQ(field->GetText(), CDuiString(u"ab"));
}

TEST(WindowTest, ModalLoopsNestThreeDeepAndEndInTurn) {
  TestWindow outer, middle, inner;
  std::vector<std::string> order;
  outer.Make();
  outer.onApp = [&](WPARAM) {
    middle.Make(outer.GetHWND());
    middle.onApp = [&](WPARAM) {
      inner.Make(middle.GetHWND());
      inner.onApp = [&](WPARAM) { inner.Close(3); };
      PostMessageW(inner.GetHWND(), WM_APP, 0, 0);
      UINT r = inner.ShowModal();
      order.push_back("inner " + std::to_string(r));
      EXPECT_TRUE(IsWindowEnabled(middle.GetHWND()));
      middle.Close(2);
    };
    PostMessageW(middle.GetHWND(), WM_APP, 0, 0);
    UINT r = middle.ShowModal();
    order.push_back("middle " + std::to_string(r));
    outer.Close(1);
  };
  PostMessageW(outer.GetHWND(), WM_APP, 0, 0);
  UINT r = outer.ShowModal();
  order.push_back("outer " + std::to_string(r));
  EXPECT_EQ(order, (std::vector<std::string>{"inner 3", "middle 2", "outer 1"}));
}

TEST(WindowTest, AQuitRequestEndsEveryNestedLoop) {
  TestWindow outer, inner;
  bool innerEnded = false;
  outer.Make();
  outer.onApp = [&](WPARAM) {
    inner.Make(outer.GetHWND());
    inner.onApp = [&](WPARAM) { PostQuitMessage(0); };
    PostMessageW(inner.GetHWND(), WM_APP, 0, 0);
    inner.ShowModal();
    innerEnded = true;
  };
  PostMessageW(outer.GetHWND(), WM_APP, 0, 0);
  outer.ShowModal();
  EXPECT_TRUE(innerEnded);
  // The quit request is posted again for the loop outside.
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  DestroyWindow(inner.GetHWND());
  DestroyWindow(outer.GetHWND());
  DrainQueue();
}

// A quit request ends a loop with its window still there; the object may be
// deleted first, and the window's later messages (a worker's send, its own
// destruction) must not reach the deleted object.
TEST(WindowTest, AWindowThatOutlivesItsObjectNoLongerReachesIt) {
  auto* window = new TestWindow;
  HWND hwnd = window->Make();
  delete window;
  ASSERT_TRUE(IsWindow(hwnd));
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    SendMessageW(hwnd, WM_APP, 0, 0);
    sent = true;
  });
  // The worker's send is handled while this thread looks for messages.
  MSG msg;
  while (!sent) PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  worker.join();
  EXPECT_TRUE(DestroyWindow(hwnd));
  DrainQueue();
}

TEST(WindowTest, AWindowSavesAsPng) {
  TestWindow window;
  HWND hwnd = window.Make();
  testsupport::TempFolder folder("dui_window_");
  std::string path = folder.posix() + "/window.png";
  ASSERT_TRUE(SaveWindowAsPng(hwnd, winapi::WindowsPath(path).c_str()));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 320);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(png));
  int stride = cairo_image_surface_get_stride(png) / 4;
  EXPECT_EQ(pixels[150 * stride + 5], 0xFF204060u);  // the root's background
  EXPECT_EQ(pixels[20 * stride + 5], 0xFFFFFFFFu);   // the "ok" button
  cairo_surface_destroy(png);
  DestroyWindow(hwnd);
}

// The framework's shared state has no lock; debug builds stop a program that
// uses it from a second thread.
TEST(WindowTest, DebugBuildsStopAUseFromASecondThread) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        CPaintManagerUI::GetInstance();
        std::thread([] { CPaintManagerUI::GetResourcePath(); }).join();
      },
      "paint managers' shared state used off the UI thread");
#endif
}
