// The pace of a 10 ms window timer while the loop does work of its own, the
// cost of a cross-thread SendMessageW, and a burst of posted messages: how
// fast another thread posts them and how fast the window handles them.
// Usage: window_message_bench [seconds per timer run]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One timer run: how long each tick keeps busy, and the moment each tick arrived.
struct TimerRun {
  Clock::duration work;
  std::vector<Clock::time_point> ticks;
};

// Set by RunTimer for the length of a run. WM_TIMER messages that arrive while it is null fall
// through to DefWindowProcW.
TimerRun* g_run = nullptr;
std::atomic<long> g_handled{0};

LRESULT CALLBACK BenchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && g_run) {
    // The tick is stamped before the busy wait, so each gap between stamps includes the previous
    // tick's work.
    g_run->ticks.push_back(Clock::now());
    Clock::time_point until = Clock::now() + g_run->work;
    while (Clock::now() < until) {
    }
    return 0;
  }
  if (message == WM_USER) {
    ++g_handled;
    // This result goes back to a SendMessageW caller; for posted messages it is dropped.
    return static_cast<LRESULT>(wParam + 1);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RunTimer(HWND window, int workMs, double seconds) {
  TimerRun run{std::chrono::milliseconds(workMs), {}};
  g_run = &run;
  SetTimer(window, 1, 10, nullptr);
  // GetMessageW blocks, so the end time is checked only after some message arrives; the 10 ms
  // timer keeps them coming.
  Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
  MSG msg;
  while (Clock::now() < end && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  KillTimer(window, 1);
  g_run = nullptr;
  std::vector<double> gaps;
  for (size_t i = 1; i < run.ticks.size(); ++i)
    gaps.push_back(std::chrono::duration<double, std::milli>(run.ticks[i] - run.ticks[i - 1]).count());
  std::sort(gaps.begin(), gaps.end());
  double mean = 0;
  for (double gap : gaps) mean += gap;
  mean = gaps.empty() ? 0 : mean / gaps.size();
  // p99 takes the sorted gap at index size * 99 / 100: with 200 gaps, that is index 198.
  std::printf("10 ms timer, %2d ms work per tick: %6.1f ticks/s, interval mean %.2f ms, p99 %.2f ms\n",
              workMs, run.ticks.size() / seconds, mean,
              gaps.empty() ? 0.0 : gaps[gaps.size() * 99 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = BenchProc;
  windowClass.lpszClassName = u"BenchWindow";
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, u"BenchWindow", u"bench", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);

  // The busy times run from none to 15 ms, and the last is longer than the 10 ms period itself.
  for (int work : {0, 3, 8, 15}) RunTimer(window, work, seconds);

  constexpr int kCalls = 20000;
  std::atomic<bool> done{false};
  Clock::time_point start = Clock::now();
  std::thread sender([&] {
    // Each SendMessageW from this thread blocks until the window thread's GetMessageW loop has run
    // BenchProc for it.
    for (int i = 0; i < kCalls; ++i) SendMessageW(window, WM_USER, i, 0);
    done = true;
    // Wakes the blocked GetMessageW so the loop sees done set.
    PostMessageW(window, WM_NULL, 0, 0);
  });
  MSG msg;
  while (!done && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  sender.join();
  // The average spreads the thread's start and the final wake-up over all 20000 calls.
  double sendUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCalls;
  std::printf("cross-thread SendMessageW round trip: %.1f us\n", sendUs);

  constexpr long kPosts = 200000;
  g_handled = 0;
  start = Clock::now();
  Clock::duration posting{};
  std::thread poster([&] {
    for (long i = 0; i < kPosts; ++i) PostMessageW(window, WM_USER, 0, 0);
    // Posting time is measured from the same start as the handled rate.
    posting = Clock::now() - start;
  });
  while (g_handled < kPosts && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  poster.join();
  // The handled rate runs until BenchProc has counted every posted message.
  double handleRate = kPosts / std::chrono::duration<double>(Clock::now() - start).count();
  double postRate = kPosts / std::chrono::duration<double>(posting).count();
  std::printf("burst of posted messages: posted %.0f per second, handled %.0f per second\n",
              postRate, handleRate);
  DestroyWindow(window);
  return 0;
}
