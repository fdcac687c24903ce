// The menu, help and information windows over the installed skins, with a
// test window in the main window's place.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ClientMessages.h"
#include "HelpWnd.h"
#include "InfoWnd.h"
#include "MainUi.h"
#include "MenuDlg.h"
#include "dui/UIlib.h"
#include "TestWindow.h"
#include "winapi/paths.h"

using namespace DuiLib;

namespace {

constexpr DWORD kModalStyle = 0x96C80000;
constexpr UINT kSentinel = WM_APP + 7;

// Posts a click on a named control of a framework window once the control
// has been laid out; false until then.
bool PostClick(HWND hwnd, LPCWSTR name) {
  CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hwnd);
  CControlUI* control = manager ? manager->FindControl(name) : nullptr;
  if (!control) return false;
  const RECT& rc = control->GetPos();
  if (rc.right <= rc.left || rc.bottom <= rc.top) return false;
  LPARAM point = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, point);
  return true;
}

class SmallWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetInstancePath(winapi::WindowsPath(DIST_DIR).c_str());
    g_hMainWnd = test::MakeWindow(
        [this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
          if (message >= WM_MENU_HELP && message <= WM_MENU_LOGOUT) commands.push_back(message);
          if (message == kSentinel) ++sentinels;
          return std::nullopt;
        },
        WS_POPUP | WS_VISIBLE);
    SetWindowPos(g_hMainWnd, nullptr, 100, 50, 1180, 680, SWP_NOZORDER);
  }

  void TearDown() override {
    DestroyWindow(g_hMainWnd);
    g_hMainWnd = nullptr;
    CPaintManagerUI::SetInstancePath(u"");
  }

  HWND OpenMenu() {
    MenuDlg* menu = new MenuDlg;
    HWND hwnd = menu->Create(g_hMainWnd, u"pMenu", kModalStyle, WS_EX_WINDOWEDGE);
    menu->ShowWindow(true, true);
    CControlUI* item = CPaintManagerUI::FromWindow(hwnd)->FindControl(u"exit");
    EXPECT_TRUE(test::PumpUntil([&] { return item->GetPos().bottom > 0; }));
    return hwnd;
  }

  // Every message posted before this call has been handled when it returns,
  // and so have the messages their handling posted.
  void Drain() {
    for (int round = 0; round < 2; ++round) {
      int wanted = sentinels + 1;
      PostMessageW(g_hMainWnd, kSentinel, 0, 0);
      ASSERT_TRUE(test::PumpUntil([&] { return sentinels == wanted; }));
    }
  }

  std::vector<UINT> commands;
  int sentinels = 0;
};

TEST_F(SmallWindowsTest, MenuCommandsAreTakenOncePerInterval) {
  struct Case {
    DWORD now, last;
    bool due;
  };
  const Case cases[] = {
      {1500, 1000, true},         {1499, 1000, false},       {1000, 1000, false},
      {999, 1000, false},         {0x100, 0xFFFFFF00, false},  // the counter wrapped
      {0xFFFFFFFF, 0x0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuCommandDue(c.now, c.last), c.due) << c.now;
}

TEST_F(SmallWindowsTest, MenuOpensAtItsPointAndPostsTheFirstOfQuickClicks) {
  HWND menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  RECT rect;
  GetWindowRect(menu, &rect);
  EXPECT_EQ(rect.left, 100 + 882);
  EXPECT_EQ(rect.top, 50 + 543);

  // A click right after the menu opens counts; the next within 500 ms not.
  ASSERT_TRUE(PostClick(menu, u"help"));
  ASSERT_TRUE(PostClick(menu, u"exit"));
  Drain();
  EXPECT_EQ(commands, std::vector<UINT>{WM_MENU_HELP});
  EXPECT_TRUE(IsWindow(menu));  // a command leaves the menu open
  DestroyWindow(menu);
}

TEST_F(SmallWindowsTest, EachItemPostsItsCommand) {
  const std::pair<LPCWSTR, UINT> items[] = {
      {u"help", WM_MENU_HELP}, {u"message", WM_MENU_MESSAGES}, {u"exit", WM_MENU_LOGOUT}};
  for (const auto& [item, command] : items) {
    commands.clear();
    HWND menu = OpenMenu();
    ASSERT_TRUE(PostClick(menu, item));
    Drain();
    EXPECT_EQ(commands, std::vector<UINT>{command});
    DestroyWindow(menu);
  }
}

TEST_F(SmallWindowsTest, MenuClosesWhenItLosesTheFocus) {
  HWND menu = OpenMenu();
  ASSERT_EQ(GetFocus(), menu);
  SetFocus(g_hMainWnd);
  ASSERT_TRUE(test::PumpUntil([&] { return !IsWindow(menu); }));
  EXPECT_TRUE(commands.empty());
}

// Runs the window modally as the main window does, with close(hwnd) tried
// from inside its loop every 20 ms until it reports done.
template <typename Window>
void RunModal(LPCWSTR title, const std::function<bool(HWND)>& close) {
  static std::function<bool()> step;
  Window* window = new Window;
  HWND hwnd = window->Create(g_hMainWnd, title, kModalStyle, WS_EX_WINDOWEDGE);
  window->CenterWindow();
  int tries = 0;
  step = [&] { return close(hwnd) || ++tries > 500; };
  UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    if (step && step()) step = nullptr;
  });
  window->ShowModal();
  KillTimer(nullptr, timer);
  step = nullptr;
  EXPECT_LE(tries, 500) << "the window never took the close";
  delete window;
}

TEST_F(SmallWindowsTest, HelpAndInfoWindowsCloseOnEscapeAndTheirCloseButton) {
  auto escape = [](HWND hwnd) { return PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0) != FALSE; };
  auto closeButton = [](HWND hwnd) { return PostClick(hwnd, u"closebtn"); };
  for (const auto& close : {std::function<bool(HWND)>(escape), std::function<bool(HWND)>(closeButton)}) {
    RunModal<HelpWnd>(u"pHelpDlg", close);
    RunModal<InfoWnd>(u"pInfoDlg", close);
    EXPECT_EQ(FindWindowW(u"HelpWnd", u"pHelpDlg"), nullptr);
    EXPECT_EQ(FindWindowW(u"InfoWnd", u"pInfoDlg"), nullptr);
  }
  EXPECT_TRUE(IsWindowEnabled(g_hMainWnd));
}

}  // namespace
