/*
 * Tests message delivery between threads. Sent messages return results, and a blocked sender still
 * handles calls sent back to it. Posted messages keep each sender's order, nested modal loops pass
 * WM_QUIT outward, and messages for destroyed windows are dropped. Other tests cover PeekMessageW
 * filters, thread messages, MsgWaitForMultipleObjects wake-ups and TranslateMessage's characters.
 * Windows come from MakeWindow with handler lambdas returning a result or std::nullopt, and
 * PumpUntil runs this thread's loop while workers post or send.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TestWindow.h"

using test::MakeWindow;
using test::PumpUntil;

namespace {

constexpr UINT WM_TEXT_ARRIVED = WM_USER + 1;

TEST(Messages, WorkerSendGetsTheResultAndTheTextLivesThroughTheCall) {
  std::u16string copied;
  HWND window = MakeWindow([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_TEXT_ARRIVED) return std::nullopt;
    // The pointer in wParam is valid only during the call, so the text is copied into a string
    // here.
    copied = reinterpret_cast<const WCHAR*>(wParam);
    return 2055;
  });
  std::atomic<bool> done{false};
  LRESULT result = 0;
  std::thread worker([&] {
    std::u16string text = u"{\"success\":true}";
    // Blocks until the handler on the window's thread returns, so 2055 comes back and text stays
    // intact throughout the call.
    result = SendMessageW(window, WM_TEXT_ARRIVED, reinterpret_cast<WPARAM>(text.c_str()), 0);
    text.assign(text.size(), u'x');  // the receiver copied what it kept
    done = true;
    PostMessageW(window, WM_NULL, 0, 0);  // wakes the loop to see it
  });
  // The worker's send is handled inside this loop, so pumping here is what lets SendMessageW
  // return.
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(result, 2055);
  EXPECT_EQ(copied, u"{\"success\":true}");
  DestroyWindow(window);
}

TEST(Messages, ThreadWaitingInSendStillHandlesMessagesSentToIt) {
  HWND uiWindow = MakeWindow([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER + 2) return 10;
    return std::nullopt;
  });
  std::promise<HWND> workerWindow;
  std::thread worker([&] {
    HWND hwnd = MakeWindow([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // Sends back to the UI thread, which is blocked sending to us.
      if (message == WM_USER) return SendMessageW(uiWindow, WM_USER + 2, 0, 0) + 1;
      // Ends the worker's loop once its window is destroyed, so join below returns.
      if (message == WM_DESTROY) PostQuitMessage(0);
      return std::nullopt;
    });
    workerWindow.set_value(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  });
  HWND hwnd = workerWindow.get_future().get();
  // Traced: the worker's handler sends WM_USER + 2 back to this blocked thread, which handles it
  // and returns 10; adding 1 gives 11. Without that nested handling both threads would wait
  // forever.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 11);
  EXPECT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
  worker.join();
  EXPECT_FALSE(IsWindow(hwnd));  // WM_CLOSE destroyed it on its own thread
  // A window whose thread has ended takes no more messages.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
  DestroyWindow(uiWindow);
}

TEST(Messages, PostedMessagesArriveInOrderFromEachSender) {
  constexpr int kPerSender = 500;
  std::vector<std::vector<WPARAM>> received(2);
  int total = 0;
  HWND window = MakeWindow([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_USER) return std::nullopt;
    // lParam names the sender, so each vector holds one sender's sequence of wParam values.
    received[static_cast<size_t>(lParam)].push_back(wParam);
    ++total;
    return 0;
  });
  std::vector<std::thread> senders;
  for (LPARAM sender = 0; sender < 2; ++sender) {
    senders.emplace_back([=] {
      // Each sender posts 0 to 499 in order; the two streams may interleave, but each must arrive
      // in its own order.
      for (WPARAM i = 0; i < kPerSender; ++i) PostMessageW(window, WM_USER, i, sender);
    });
  }
  // Pumps until all 1000 posts are handled before joining the senders.
  ASSERT_TRUE(PumpUntil([&] { return total == 2 * kPerSender; }));
  for (auto& sender : senders) sender.join();
  for (const auto& sequence : received) {
    ASSERT_EQ(sequence.size(), static_cast<size_t>(kPerSender));
    for (WPARAM i = 0; i < kPerSender; ++i) EXPECT_EQ(sequence[i], i);
  }
  DestroyWindow(window);
}

// A modal loop as a window framework runs it: it ends on WM_QUIT and passes
// the quit on to the loop it is nested in.
int RunModalLoop(std::vector<int>& ended, int level) {
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT, whose wParam carries the exit code.
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  ended.push_back(level);
  // Re-posts the quit so that the loop this one runs inside also ends, with the same code.
  PostQuitMessage(static_cast<int>(msg.wParam));
  return static_cast<int>(msg.wParam);
}

TEST(Messages, NestedModalLoopsEndInTurnOnOneQuit) {
  std::vector<int> ended;
  HWND window = MakeWindow([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER) return std::nullopt;
    int level = static_cast<int>(wParam);
    // Levels 1 and 2 post the next level and enter a nested loop, and level 3 posts quit 7. So the
    // level-2 loop ends first, then level 1, then the outer level 0, giving 2, 1, 0.
    if (level < 3) {
      PostMessageW(hwnd, WM_USER, level + 1, 0);
      RunModalLoop(ended, level);
    } else {
      PostQuitMessage(7);
    }
    return 0;
  });
  PostMessageW(window, WM_USER, 1, 0);
  EXPECT_EQ(RunModalLoop(ended, 0), 7);
  EXPECT_EQ(ended, (std::vector<int>{2, 1, 0}));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // the outermost re-posted it
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

TEST(Messages, DestroyedWindowsMessagesAreDropped) {
  int handled = 0;
  HWND window = MakeWindow([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER) ++handled;
    return std::nullopt;
  });
  HWND other = MakeWindow(nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageW(window, WM_USER, 0, 0));
  PostMessageW(other, WM_USER + 5, 0, 0);
  // Destroying the window discards its three queued posts, while the post to other stays queued.
  DestroyWindow(window);
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
  // A post from another thread is refused too, not just one from the owner.
  std::thread([&] { EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0)); }).join();
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, other);
  // No WM_USER is left in the queue for the destroyed window.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(handled, 0);
  DestroyWindow(other);
}

TEST(Messages, PeekFiltersAndKeepsWithNoRemove) {
  HWND first = MakeWindow(nullptr);
  HWND second = MakeWindow(nullptr);
  PostMessageW(first, WM_USER, 1, 0);
  PostMessageW(second, WM_USER + 1, 2, 0);
  MSG msg;
  // Filtered by window, the peek sees second's message although first's was posted earlier, and
  // PM_NOREMOVE leaves it queued.
  ASSERT_TRUE(PeekMessageW(&msg, second, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  // A message-range filter removes second's message ahead of first's older one; the unfiltered
  // peek then gets first's.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, second);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, first);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(Messages, ThreadMessagesReachTheThreadsQueue) {
  std::promise<DWORD> ready;
  std::vector<UINT> received;
  std::thread worker([&] {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    ready.set_value(GetCurrentThreadId());
    // A WM_QUIT posted to the thread makes GetMessageW return 0, so it is never recorded.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      EXPECT_EQ(msg.hwnd, nullptr);
      received.push_back(msg.message);
    }
  });
  DWORD workerId = ready.get_future().get();
  EXPECT_TRUE(PostThreadMessageW(workerId, WM_APP, 0, 0));
  EXPECT_TRUE(PostThreadMessageW(workerId, WM_APP + 1, 0, 0));
  EXPECT_TRUE(PostThreadMessageW(workerId, WM_QUIT, 0, 0));
  worker.join();
  EXPECT_EQ(received, (std::vector<UINT>{WM_APP, WM_APP + 1}));
  // Once the thread has ended, its id no longer accepts messages.
  EXPECT_FALSE(PostThreadMessageW(workerId, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(Messages, WaitingForHandlesAndTheQueueTogether) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  // A timeout of 0 with nothing signalled and an empty queue returns WAIT_TIMEOUT at once.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

  std::thread setter([&] { SetEvent(event); });
  // The event is auto-reset, so this wait consumes the signal and the event cannot end the later
  // waits.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  setter.join();

  HWND window = MakeWindow(nullptr);
  std::thread poster([&] { PostMessageW(window, WM_USER, 0, 0); });
  // With one handle, WAIT_OBJECT_0 + 1 means input reached the queue instead.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  poster.join();
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

  // A call sent from another thread also ends the wait, so the loop can handle it.
  std::thread sender([&] { EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  // PeekMessageW delivers the pending sent message, which lets the sender's SendMessageW return
  // before join.
  PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
  sender.join();
  DestroyWindow(window);
  CloseHandle(event);
}

// Each post comes while the owner is about to wait or already waits, the
// moment a skipped wake-up would be lost; a lost one stalls the ping-pong
// until the watchdog timer ends it.
TEST(Messages, EveryPostWakesAnOwnerThatEmptiedItsQueue) {
  constexpr int kRounds = 2000;
  HWND window = MakeWindow(nullptr);
  HANDLE handled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::thread poster([&] {
    for (int round = 0; round < kRounds; ++round) {
      PostMessageW(window, WM_USER, static_cast<WPARAM>(round), 0);
      // The poster gives up after 10 s without an acknowledgement, so a stalled loop cannot hang
      // join.
      if (WaitForSingleObject(handled, 10000) != WAIT_OBJECT_0) return;
    }
  });
  // Watchdog: if a wake-up is lost, its WM_TIMER arrives after 10 s and ends the loop.
  SetTimer(window, 1, 10000, nullptr);
  int received = 0;
  MSG msg;
  while (received < kRounds) {
    // Alternate between the two ways a loop waits for its queue.
    if (received % 2 && MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_ALLINPUT) != WAIT_OBJECT_0)
      break;
    // Peeks first; on an empty queue GetMessageW blocks until the next post wakes it.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && !GetMessageW(&msg, nullptr, 0, 0)) break;
    // A timer message here means the watchdog fired, so the count is short of kRounds.
    if (msg.message == WM_TIMER) break;
    if (msg.message != WM_USER) continue;
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(received));
    ++received;
    // Each acknowledgement lets the poster send the next round just as this loop has emptied its
    // queue.
    SetEvent(handled);
  }
  // One extra signal releases a poster still waiting if the loop ended early.
  SetEvent(handled);
  poster.join();
  KillTimer(window, 1);
  EXPECT_EQ(received, kRounds);
  DestroyWindow(window);
  CloseHandle(handled);
}

TEST(Messages, TranslateTurnsPrintableKeysIntoCharacters) {
  std::u16string typed;
  HWND window = MakeWindow([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CHAR) typed += static_cast<char16_t>(wParam);
    return std::nullopt;
  });
  struct Key {
    int key;
    bool shift;
  };
  for (Key key : {Key{'A', false}, Key{'B', true}, Key{'1', true}, Key{VK_LEFT, false},
                  Key{VK_SPACE, false}, Key{VK_OEM_PERIOD, false}}) {
    // The shift state must be set before the key is posted, since TranslateMessage reads it.
    // Traced: 'A' gives 'a', shifted 'B' gives 'B', shifted '1' gives '!', VK_LEFT gives nothing,
    // and space and period give ' ' and '.'.
    winapi::SetKeyState(VK_SHIFT, key.shift);
    PostMessageW(window, WM_KEYDOWN, key.key, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  winapi::SetKeyState(VK_SHIFT, false);
  EXPECT_EQ(typed, u"aB! .");
  DestroyWindow(window);
}

}  // namespace
