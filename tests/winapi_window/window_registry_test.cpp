#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "test_window.h"

using test::MakeWindow;

namespace {

// Runs window_probe while the calling thread's message loop keeps running
// (the probe may ask this process to bring a window forward), until the
// probe has ended and alsoWaitFor holds; returns its exit status.
int RunProbe(std::vector<std::string> args, const std::function<bool()>& alsoWaitFor = [] { return true; }) {
  args.insert(args.begin(), WINDOW_PROBE_PATH);
  testsupport::ChildProcess probe(std::move(args));
  EXPECT_TRUE(probe.started());
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the waiter posts
  std::atomic<int> code{-100};
  std::atomic<bool> ended{false};
  DWORD caller = GetCurrentThreadId();
  std::thread waiter([&] {
    code = probe.Wait();
    ended = true;
    PostThreadMessageW(caller, WM_NULL, 0, 0);  // wakes the loop
  });
  EXPECT_TRUE(test::PumpUntil([&] { return ended && (code != 0 || alsoWaitFor()); }));
  waiter.join();
  return code;
}

class ForegroundPresenter : public winapi::WindowPresenter {
 public:
  void ForegroundRequested(HWND hwnd) override { requested.push_back(hwnd); }
  std::vector<HWND> requested;
};

TEST(WindowRegistry, FindsLocalWindowsHiddenOrNot) {
  HWND hidden = MakeWindow(nullptr, WS_POPUP, nullptr, u"pSignIn");
  EXPECT_EQ(FindWindowW(nullptr, u"pSignIn"), hidden);
  EXPECT_EQ(FindWindowW(u"testwindow", u"PSIGNIN"), hidden);
  EXPECT_EQ(FindWindowW(u"OtherClass", u"pSignIn"), nullptr);
  std::vector<HWND> listed;
  EnumWindows([](HWND hwnd, LPARAM param) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&listed));
  EXPECT_NE(std::find(listed.begin(), listed.end(), hidden), listed.end());
  DestroyWindow(hidden);
  EXPECT_EQ(FindWindowW(nullptr, u"pSignIn"), nullptr);
}

TEST(WindowRegistry, SecondProcessBringsAVisibleWindowForward) {
  ForegroundPresenter presenter;
  winapi::SetWindowPresenter(&presenter);
  HWND other = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, nullptr, u"other");
  HWND main = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, nullptr, u"pMainUi");
  SetForegroundWindow(other);
  presenter.requested.clear();

  std::string self = std::to_string(getpid());
  EXPECT_EQ(RunProbe({"front", "pMainUi", self}, [&] { return !presenter.requested.empty(); }), 0);
  ASSERT_EQ(presenter.requested.size(), 1u);
  EXPECT_EQ(presenter.requested[0], main);
  EXPECT_EQ(GetForegroundWindow(), main);

  // Hidden, it is not found; shown again under a new title, it is found by that.
  ShowWindow(main, SW_HIDE);
  EXPECT_EQ(RunProbe({"front", "pMainUi", self}), 1);
  SetWindowTextW(main, u"BookBrowser");
  ShowWindow(main, SW_SHOWNA);
  EXPECT_EQ(RunProbe({"front", "pMainUi", self}), 1);
  EXPECT_EQ(RunProbe({"front", "BookBrowser", self}, [&] { return presenter.requested.size() == 2; }), 0);
  DestroyWindow(main);
  EXPECT_EQ(RunProbe({"front", "BookBrowser", self}), 1);
  DestroyWindow(other);
  winapi::SetWindowPresenter(nullptr);
}

TEST(WindowRegistry, SecondProcessPostsToAWindow) {
  HWND signIn = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, nullptr, u"pSignIn");
  EXPECT_EQ(RunProbe({"close", "pSignIn", std::to_string(getpid())}, [&] { return !IsWindow(signIn); }), 0);
  EXPECT_FALSE(IsWindow(signIn));
}

TEST(WindowRegistry, CrashedProcessLeavesNothingBehind) {
  EXPECT_EQ(RunProbe({"crash", "pStale"}), -SIGKILL);
  EXPECT_EQ(FindWindowW(nullptr, u"pStale"), nullptr);
  bool listed = false;
  EnumWindows([](HWND hwnd, LPARAM param) -> BOOL {
    WCHAR title[32];
    GetWindowTextW(hwnd, title, 32);
    if (std::u16string(title) == u"pStale") *reinterpret_cast<bool*>(param) = true;
    return TRUE;
  }, reinterpret_cast<LPARAM>(&listed));
  EXPECT_FALSE(listed);
}

}  // namespace
