/*
 * Tests thread-local mouse hooks, the virtual pointer and key state, and the window presenter
 * interface. Each RecordingHook instance logs the left-button-downs it sees into g_seen and passes
 * them on through g_newestHook; hook 2 swallows them while g_swallow is set. RecordingPresenter
 * records each window change with the thread it was reported on, and exposes an eventfd.
 * Signalling that descriptor makes DispatchEvents post a click to target, the path display input
 * takes into the message loop.
 */
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "TestWindow.h"

using test::MakeWindow;

namespace {

// Shared by every RecordingHook, so each one passes events on through the most recently installed
// handle.
HHOOK g_newestHook;
// Each test clears this before posting, so entries come only from its own clicks.
std::vector<std::pair<int, POINT>> g_seen;  // (hook number, point)
bool g_swallow = false;

// Number tags each entry with the hook that recorded it, so the order the chain ran in can be
// checked.
template <int Number>
LRESULT CALLBACK RecordingHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
  if (code == HC_ACTION && wParam == WM_LBUTTONDOWN) g_seen.emplace_back(Number, info->pt);
  // Returning nonzero without calling on ends the chain, so the older hook and the window never
  // get the event.
  if (Number == 2 && g_swallow) return 1;
  return CallNextHookEx(g_newestHook, code, wParam, lParam);
}

// Dispatches everything already queued for this thread without waiting, so posted clicks and the
// hooks they trigger run before the checks.
void Drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(MouseHooks, EachHookSeesEachEventOnceNewestFirst) {
  int delivered = 0;
  HWND window = MakeWindow([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_LBUTTONDOWN) ++delivered;
    return std::nullopt;
  });
  // The window sits at (100,200), so the client point (5,6) posted below reaches the hooks as
  // screen point (105,206).
  SetWindowPos(window, nullptr, 100, 200, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE);
  g_seen.clear();
  g_swallow = false;
  HHOOK first = SetWindowsHookExW(WH_MOUSE, RecordingHook<1>, nullptr, GetCurrentThreadId());
  // Both hooks pass on with the newest handle, as a client that keeps only one does.
  g_newestHook = SetWindowsHookExW(WH_MOUSE, RecordingHook<2>, nullptr, GetCurrentThreadId());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(g_newestHook, nullptr);
  // Three clicks, each seen by two hooks, give the six entries checked next.
  for (int i = 0; i < 3; ++i) PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  Drain();
  ASSERT_EQ(g_seen.size(), 6u);
  for (size_t i = 0; i < g_seen.size(); ++i) {
    // The newest hook runs first, so entries alternate 2,1,2,1,…: even indices come from hook 2.
    EXPECT_EQ(g_seen[i].first, i % 2 ? 1 : 2);
    EXPECT_EQ(g_seen[i].second.x, 105);  // the hook gets screen coordinates
    EXPECT_EQ(g_seen[i].second.y, 206);
  }
  EXPECT_EQ(delivered, 3);

  // A hook that swallows the event ends the chain and the window never sees it.
  g_swallow = true;
  g_seen.clear();
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  Drain();
  // Only hook 2 records the click, and delivered stays at 3 because the window never sees it.
  EXPECT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(delivered, 3);
  g_swallow = false;

  ASSERT_TRUE(UnhookWindowsHookEx(g_newestHook));
  ASSERT_TRUE(UnhookWindowsHookEx(first));
  // A handle that has already been removed cannot be removed a second time.
  EXPECT_FALSE(UnhookWindowsHookEx(first));
  g_seen.clear();
  PostMessageW(window, WM_LBUTTONDOWN, 0, 0);
  Drain();
  EXPECT_TRUE(g_seen.empty());
  DestroyWindow(window);
}

TEST(MouseHooks, HooksAreThreadLocal) {
  g_seen.clear();
  std::promise<DWORD> otherThread;
  std::promise<void> finish;
  std::thread other([&] {
    otherThread.set_value(GetCurrentThreadId());
    finish.get_future().wait();
  });
  // The hook watches the other thread, which owns no window, so clicks on this thread's window
  // must not reach it.
  HHOOK hook = SetWindowsHookExW(WH_MOUSE, RecordingHook<1>, nullptr, otherThread.get_future().get());
  HWND window = MakeWindow(nullptr);
  PostMessageW(window, WM_LBUTTONDOWN, 0, 0);
  Drain();
  EXPECT_TRUE(g_seen.empty());
  finish.set_value();
  other.join();
  UnhookWindowsHookEx(hook);  // already gone with its thread
  DestroyWindow(window);
}

TEST(Input, VirtualPointerAndKeys) {
  ASSERT_TRUE(SetCursorPos(300, 400));
  POINT point;
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, 300);
  EXPECT_EQ(point.y, 400);
  // SetPointerPosition moves the same position that GetCursorPos reports.
  winapi::SetPointerPosition(POINT{7, 8});
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 7);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
  // SetKeyState drives both key queries; a pressed key reads negative from GetKeyState because its
  // high bit is set.
  winapi::SetKeyState(VK_LBUTTON, true);
  EXPECT_NE(GetAsyncKeyState(VK_LBUTTON), 0);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  winapi::SetKeyState(VK_LBUTTON, false);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

// A presenter as a window framework installs it, recording what it hears.
class RecordingPresenter : public winapi::WindowPresenter {
 public:
  // Nonblocking, so DispatchEvents' read returns at once when no signal is pending instead of
  // stalling the loop.
  RecordingPresenter() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~RecordingPresenter() override { close(fd_); }
  void WindowCreated(HWND) override { Note("created"); }
  void WindowShown(HWND, bool visible) override { Note(visible ? "shown" : "hidden"); }
  void WindowMoved(HWND, const RECT& rect) override { Note("moved " + std::to_string(rect.left)); }
  void WindowTextChanged(HWND) override { Note("text"); }
  void WindowEnabled(HWND, bool enabled) override { Note(enabled ? "enabled" : "disabled"); }
  // Records "late" if the handle is already invalid when notified, so an expected "destroyed"
  // proves the call comes while the window still exists.
  void WindowDestroyed(HWND hwnd) override { Note(IsWindow(hwnd) ? "destroyed" : "late"); }
  void ForegroundRequested(HWND) override { Note("foreground"); }
  int EventFd() override { return fd_; }
  void DispatchEvents() override {
    uint64_t count;
    // An eventfd read returns and resets the whole count, so several Signal calls before one
    // dispatch post a single click.
    if (read(fd_, &count, sizeof count) == sizeof count) PostMessageW(target, WM_LBUTTONDOWN, 0, 0);
  }
  // Adds one to the eventfd counter, which makes the descriptor readable to the loop.
  void Signal() {
    uint64_t one = 1;
    EXPECT_EQ(write(fd_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  }

  std::vector<std::string> events;
  // One thread id per entry in events, in the same order, checked against this thread at the end.
  std::vector<DWORD> threads;
  HWND target = nullptr;

 private:
  void Note(std::string event) {
    events.push_back(std::move(event));
    threads.push_back(GetCurrentThreadId());
  }
  int fd_;
};

TEST(Presenter, HearsEveryChangeOnTheOwningThreadAndFeedsInput) {
  RecordingPresenter presenter;
  winapi::SetWindowPresenter(&presenter);
  int clicks = 0;
  HWND window = MakeWindow([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_LBUTTONDOWN) ++clicks;
    return std::nullopt;
  });
  presenter.target = window;
  std::atomic<bool> done{false};
  // The changes come from another thread, yet every notification must arrive on the window's
  // owning thread, as the last check shows.
  std::thread worker([&] {
    ShowWindow(window, SW_SHOWNA);
    SetWindowPos(window, nullptr, 40, 0, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowTextW(window, u"pSignIn");
    EnableWindow(window, FALSE);
    EnableWindow(window, TRUE);
    SetForegroundWindow(window);
    done = true;
    PostMessageW(window, WM_NULL, 0, 0);  // wakes the loop to see it
  });
  ASSERT_TRUE(test::PumpUntil([&] { return done.load(); }));
  worker.join();

  // Display input arrives through the presenter's descriptor.
  presenter.Signal();
  MSG msg;
  // Dispatches whatever is queued before the click until the click itself has been handled.
  do {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
  } while (msg.message != WM_LBUTTONDOWN);
  EXPECT_EQ(clicks, 1);

  DestroyWindow(window);
  winapi::SetWindowPresenter(nullptr);
  // "hidden" comes before "destroyed": destroying a shown window first reports it hidden.
  EXPECT_EQ(presenter.events,
            (std::vector<std::string>{"created", "shown", "moved 40", "text", "disabled", "enabled",
                                      "foreground", "hidden", "destroyed"}));
  for (DWORD thread : presenter.threads) EXPECT_EQ(thread, GetCurrentThreadId());
}

}  // namespace
