#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "TestWindow.h"

using test::MakeWindow;
using test::PumpUntil;

namespace {

using Clock = std::chrono::steady_clock;

int g_procTicks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_procTicks; }

TEST(Timers, WindowTimerAndTimerProcFireAtTheirPeriods) {
  int windowTicks = 0;
  HWND window = MakeWindow([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_TIMER && wParam == 1) ++windowTicks;
    return std::nullopt;
  });
  g_procTicks = 0;
  Clock::time_point start = Clock::now();
  ASSERT_EQ(SetTimer(window, 1, 10, nullptr), 1u);
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 20, CountTick);
  ASSERT_NE(threadTimer, 0u);
  ASSERT_TRUE(PumpUntil([&] { return windowTicks >= 20 && g_procTicks >= 10; }));
  double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // Missed ticks are coalesced, never made up: no timer fires more often
  // than its period allows.
  EXPECT_LE(windowTicks, elapsedMs / 10 + 1);
  EXPECT_LE(g_procTicks, elapsedMs / 20 + 1);

  EXPECT_TRUE(KillTimer(window, 1));
  EXPECT_TRUE(KillTimer(nullptr, threadTimer));
  EXPECT_FALSE(KillTimer(window, 1));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(window);
}

// A 200 ms timer set at t0 and a thread busy for 450 ms: the timer fires
// once for the missed ticks, then at t0 + 600 on its grid. A second timer of
// 175 ms set after that first tick is due at t0 + 625 or later, so on the
// grid the busy timer comes next; made-up ticks would bring it twice first,
// and a period counted from the late tick (t0 + 650 or later) after the
// second timer. The order holds however late the thread runs.
TEST(Timers, BusyThreadGetsOneTickAndTheTimerKeepsItsGrid) {
  HWND window = MakeWindow(nullptr);
  SetTimer(window, 2, 200, nullptr);
  // The loop's own work holds the thread past two periods.
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 2u);
  SetTimer(window, 3, 175, nullptr);
  std::vector<WPARAM> next;
  while (next.size() < 2 && GetMessageW(&msg, nullptr, 0, 0))
    if (msg.message == WM_TIMER) next.push_back(msg.wParam);
  EXPECT_EQ(next, (std::vector<WPARAM>{2, 3}));
  DestroyWindow(window);
}

TEST(Timers, PostedMessagesComeBeforeADueTimer) {
  HWND window = MakeWindow(nullptr);
  SetTimer(window, 1, 10, nullptr);
  ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  PostMessageW(window, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  DestroyWindow(window);
}

TEST(Timers, DestroyingTheWindowKillsItsTimersAndForgedProcsAreNotCalled) {
  HWND window = MakeWindow(nullptr);
  SetTimer(window, 3, 10, nullptr);
  DestroyWindow(window);
  EXPECT_FALSE(KillTimer(window, 3));
  EXPECT_EQ(SetTimer(window, 3, 10, nullptr), 0u);

  HWND other = MakeWindow(nullptr);
  g_procTicks = 0;
  MSG forged{other, WM_TIMER, 9, reinterpret_cast<LPARAM>(&CountTick), 0, {}};
  DispatchMessageW(&forged);
  EXPECT_EQ(g_procTicks, 0);
  DestroyWindow(other);
}

}  // namespace
