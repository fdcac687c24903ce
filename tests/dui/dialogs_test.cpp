// The message boxes and the toast of the client, run from an installed
// program folder; one test clicks the real confirm box on the display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Files.h"
#include "MessageBoxes.h"
#include "TempFolder.h"
#include "display_helpers.h"
#include "dui/UIlib.h"
#include "winapi/paths.h"

using namespace DuiLib;
namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;

namespace {

class DialogsTest : public ::testing::Test {
 protected:
  // Points the framework's instance path at the installed program folder so the boxes load their
  // skins from there. TearDown clears it, so a test that points it at its own folder does not
  // leave that setting for the next test.
  void SetUp() override { CPaintManagerUI::SetInstancePath(winapi::WindowsPath(DIST_DIR).c_str()); }
  void TearDown() override { CPaintManagerUI::SetInstancePath(u""); }
};

// Posts a click on a named control of a framework window.
bool PostClick(HWND hwnd, LPCWSTR name, int dx = -1, int dy = -1) {
  // Returns false while the window has no paint manager or no control of that name, so a WithBox
  // step built on it simply fails that pass. With dx and dy left at -1 the point is the control's
  // centre: for a position {10,20,90,40} it is (50,30); with dx=8 and dy=8 it is (18,28). Button
  // down and up are both posted without waiting, so they stay in order in the queue.
  CPaintManagerUI* pm = CPaintManagerUI::FromWindow(hwnd);
  CControlUI* control = pm ? pm->FindControl(name) : nullptr;
  if (!control) return false;
  const RECT& rc = control->GetPos();
  int x = dx < 0 ? (rc.left + rc.right) / 2 : rc.left + dx;
  int y = dy < 0 ? (rc.top + rc.bottom) / 2 : rc.top + dy;
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  return true;
}

// Expects a framework window. A control that is not found gives the text "<missing>", so a failing
// comparison shows which case happened.
CDuiString TextOf(HWND hwnd, LPCWSTR name) {
  CControlUI* control = CPaintManagerUI::FromWindow(hwnd)->FindControl(name);
  return control ? control->GetText() : CDuiString(u"<missing>");
}

// Runs a step on the open box once it is there.
void WithBox(LPCWSTR className, LPCWSTR title, std::function<bool(HWND)> step) {
  // Must be set up before the blocking Show call that opens the box. The step only runs on a box
  // of that class and title that is visible, and a false result from the step counts the same as
  // no box.
  dui_test::RepeatInLoop([=] {
    HWND box = FindWindowW(className, title);
    return box && IsWindowVisible(box) && step(box);
  });
}

}  // namespace

TEST_F(DialogsTest, ConfirmGivesOneCancelAndCloseGiveZero) {
  struct Case {
    const char16_t* button;
    int expected;
  } cases[] = {{u"confirm_btn", 1}, {u"cancel_btn", 0}, {u"closebtn", 0}};
  for (const Case& c : cases) {
    // The close button in the title bar gives the same result as cancel.
    WithBox(u"MsgWnd2", u"msgwnd2", [&](HWND box) { return PostClick(box, c.button); });
    EXPECT_EQ(ShowMessageBox(nullptr, u"确定吗？"), c.expected);
  }
  // Closed by the system: the loop's result is 0.
  WithBox(u"MsgWnd2", u"msgwnd2", [](HWND box) { return PostMessageW(box, WM_CLOSE, 0, 0); });
  // A WM_CLOSE from outside ends the box with 0 and destroys its window, which the next check
  // confirms.
  EXPECT_EQ(ShowMessageBox(nullptr, u"确定吗？"), 0);
  EXPECT_EQ(FindWindowW(u"MsgWnd2", u"msgwnd2"), nullptr);
  // Escape is no confirmation.
  WithBox(u"MsgWnd2", u"msgwnd2",
          [](HWND box) { return PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0); });
  EXPECT_EQ(ShowMessageBox(nullptr, u"确定吗？"), 0);
}

TEST_F(DialogsTest, ButtonNamesCountWhateverTheirCase) {
  TempFolder temp("dui_dialogs_");
  fs::path folder = temp.posix();
  fs::create_directories(folder / "Resources/skins");
  std::ofstream(folder / "Resources/skins/msg2.xml")
      << "<Window size='300,120'><HorizontalLayout><Text name='MessageText'/>"
         "<Button name='Confirm_BTN' width='80'/><Button name='CANCEL_btn' width='80'/>"
         "</HorizontalLayout></Window>";
  // Replaces the fixture's path with this test's folder, so its own skin is the one loaded. The
  // control names differ from those the box looks for only in case.
  CPaintManagerUI::SetInstancePath(winapi::WindowsPath(folder.string()).c_str());
  WithBox(u"MsgWnd2", u"msgwnd2", [](HWND box) { return PostClick(box, u"Confirm_BTN"); });
  EXPECT_EQ(ShowMessageBox(nullptr, u"x"), 1);
  // A skin without a close button or title still works.
  WithBox(u"MsgWnd2", u"msgwnd2", [](HWND box) { return PostClick(box, u"CANCEL_btn"); });
  EXPECT_EQ(ShowMessageBox(nullptr, u"x"), 0);
}

TEST_F(DialogsTest, EmptyTextKeepsTheSkinsTextAndTheTitleIsSet) {
  CDuiString title, text;
  WithBox(u"MsgWnd2", u"msgwnd2", [&](HWND box) {
    title = TextOf(box, u"MessageTitle");
    text = TextOf(box, u"MessageText");
    return PostClick(box, u"closebtn");
  });
  // The empty text leaves the skin's own message in place, and the title control still gets its
  // text.
  ShowMessageBox(nullptr, u"");
  EXPECT_EQ(title, CDuiString(u"提示"));
  EXPECT_EQ(text, CDuiString(u"确定要继续吗？"));
  WithBox(u"MsgWnd2", u"msgwnd2", [&](HWND box) {
    text = TextOf(box, u"MessageText");
    return PostClick(box, u"closebtn");
  });
  ShowMessageBox(nullptr, u"当前网络已断开");
  EXPECT_EQ(text, CDuiString(u"当前网络已断开"));
}

TEST_F(DialogsTest, BoxWithoutOwnerIsTopmostAndCentred) {
  bool topmost = false;
  RECT rc{};
  WithBox(u"MsgWnd2", u"msgwnd2", [&](HWND box) {
    topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    GetWindowRect(box, &rc);
    return PostClick(box, u"confirm_btn");
  });
  ShowMessageBox(nullptr, u"居中");
  EXPECT_TRUE(topmost);
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // Compares doubled centres (left+right) to avoid rounding from halving. For example, a 400-wide
  // box at 760..1160 in a 0..1920 work area gives 1920 on both sides. The tolerance of 1 allows
  // for an odd difference.
  EXPECT_LE(std::abs((rc.left + rc.right) - (area.left + area.right)), 1);
  EXPECT_LE(std::abs((rc.top + rc.bottom) - (area.top + area.bottom)), 1);
  EXPECT_EQ(rc.right - rc.left, 400);  // the skin's size
}

TEST_F(DialogsTest, ToastClosesItselfAfterItsTimeAndIgnoresClicks) {
  // Returning true after the first click posts it only once, so the toast can only close through
  // its own timer.
  WithBox(u"Notice", u"notice", [](HWND toast) {
    PostClick(toast, u"MessageText");
    return true;
  });
  auto start = std::chrono::steady_clock::now();
  ShowToast(nullptr, u"网络连接不可用，请稍后再试");
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
  EXPECT_LT(elapsed, std::chrono::seconds(60));  // closed by its own timer, not the guard
  EXPECT_NE(g_hToastWnd, nullptr);
  EXPECT_FALSE(IsWindow(g_hToastWnd));
}

TEST_F(DialogsTest, ALinkOpensThroughTheShellAndTheWindowStays) {
  // The desktop's opener is a script of ours that notes what it was given.
  TempFolder temp("dui_opener_");
  fs::path folder = temp.posix();
  fs::path opened = folder / "opened.txt";
  {
    std::ofstream script(folder / "xdg-open");
    // The script writes to a .part file and then renames it, so the test never reads a
    // half-written file. Prepending the folder to PATH makes this script the xdg-open that is
    // found first.
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part' && mv '"
           << opened.string() << ".part' '" << opened.string() << "'\n";
  }
  fs::permissions(folder / "xdg-open", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);

  bool stayedOpen = false;
  int step = 0;
  WithBox(u"MsgWnd", u"MsgWnd", [&](HWND box) {
    // The first pass clicks the link at the start of the text and returns false on purpose, so the
    // step runs again. Later passes wait for the file, note whether the box still exists, and then
    // close it.
    if (step == 0) {
      ++step;
      return !PostClick(box, u"MessageText", 8, 8);  // the link starts the text
    }
    if (!fs::exists(opened)) return false;
    stayedOpen = IsWindow(box);
    return PostClick(box, u"closebtn");
  });
  ShowMessageWindow(nullptr, u"消息", u"{a http://127.0.0.1:9/notice}查看通知{/a}");
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(ReadWholeFile(opened), "http://127.0.0.1:9/notice");
  EXPECT_TRUE(stayedOpen);
}

TEST_F(DialogsTest, TheRealConfirmBoxClosesWithOneWhenClickedOnTheDisplay) {
  const char* headless = std::getenv("VELQUIN_HEADLESS");
  if (!std::getenv("DISPLAY") || (headless && std::strcmp(headless, "1") == 0))
    GTEST_SKIP() << "no display";
  dui_test::DisplayClient client;
  if (!client || !StartDisplayPresenter()) GTEST_SKIP() << "display not reachable";
  // The click only goes out once the box is viewable on the display, so the real pointer lands on
  // the drawn button.
  WithBox(u"MsgWnd2", u"msgwnd2", [&](HWND box) {
    return client.Viewable(box) && client.ClickControl(box, u"confirm_btn");
  });
  EXPECT_EQ(ShowMessageBox(nullptr, u"请确认是否退出当前账号，并重新登录。"), 1);
  StopDisplayPresenter();
}
