// The single-instance check over real windows of the window layer (other
// processes' windows are found the same way, through its window registry).
#include <gtest/gtest.h>

#include <string>

#include "ClientEntry.h"
#include "TestWindow.h"

namespace {

bool FindsRunningClient() {
  g_instanceFound = false;
  EnumWindows(FindRunningInstance, 0);
  return g_instanceFound;
}

HWND Window(LPCWSTR title, bool visible) {
  return test::MakeWindow([](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; },
                          WS_POPUP | (visible ? WS_VISIBLE : 0), nullptr, title);
}

TEST(RunningInstanceTest, VisibleWindowsWhoseTitleHoldsAClientTitleCount) {
  struct Case {
    LPCWSTR title;
    bool visible;
    bool found;
  } cases[] = {
      {u"pMainUi", true, true},
      {u"pSignIn", true, true},
      {u"BookBrowser", true, true},
      {u"msgwnd2", true, true},
      {u"some editor - msgwnd2.txt", true, true},  // any program's window counts
      {u"pMainUi", false, false},                  // a hidden one does not
      {u"pmainui", true, false},                   // case-sensitive
      {u"", true, false},
      {u"MyBrowser", true, false},
  };
  for (const Case& c : cases) {
    HWND hwnd = Window(c.title, c.visible);
    EXPECT_EQ(FindsRunningClient(), c.found) << std::u16string(c.title).size();
    DestroyWindow(hwnd);
  }
}

TEST(RunningInstanceTest, OnlyTheFirst259CharactersOfATitleAreRead) {
  std::u16string title(259, u'x');
  HWND beyond = Window((title + u"pMainUi").c_str(), true);
  EXPECT_FALSE(FindsRunningClient());
  DestroyWindow(beyond);
  HWND within = Window((std::u16string(252, u'x') + u"pMainUi").c_str(), true);
  EXPECT_TRUE(FindsRunningClient());
  DestroyWindow(within);
}

TEST(RunningInstanceTest, AMatchingWindowIsBroughtForward) {
  HWND other = Window(u"other", true);
  HWND client = Window(u"pSignIn", true);
  SetForegroundWindow(other);
  ASSERT_EQ(GetForegroundWindow(), other);
  EXPECT_TRUE(FindsRunningClient());
  EXPECT_EQ(GetForegroundWindow(), client);
  DestroyWindow(client);
  DestroyWindow(other);
}

}  // namespace
