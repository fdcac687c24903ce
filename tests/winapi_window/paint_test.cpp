/*
 * Checks when and how often WM_PAINT reaches a test window's handler. It covers hidden windows,
 * posted messages, merged invalidations, UpdateWindow, and invalidation from another thread.
 * PaintLog's handler records each painted rectangle and the order of WM_PAINT against WM_USER.
 * Drain dispatches until the queue is empty.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestWindow.h"

using test::MakeWindow;

namespace {

// The handler captures this, so a log must outlive every window that uses its handler.
struct PaintLog {
  std::vector<RECT> painted;
  std::vector<UINT> order;
  test::Handler Handler() {
    return [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint validate the update region, so the window is not painted again
        // until something new is invalidated.
        HDC dc = BeginPaint(hwnd, &paint);
        EXPECT_EQ(WindowFromDC(dc), hwnd);
        painted.push_back(paint.rcPaint);
        EndPaint(hwnd, &paint);
        order.push_back(message);
        return 0;
      }
      if (message == WM_USER) order.push_back(message);
      return std::nullopt;
    };
  }
};

void Drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(Paint, PaintComesWhenTheQueueIsOtherwiseEmptyAndOnce) {
  PaintLog log;
  HWND window = MakeWindow(log.Handler());
  SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  Drain();
  EXPECT_TRUE(log.painted.empty());  // hidden windows are not painted

  ShowWindow(window, SW_SHOWNA);
  PostMessageW(window, WM_USER, 0, 0);
  Drain();
  // WM_USER was posted after the show yet comes first: the paint is only made once no posted
  // message is waiting.
  ASSERT_EQ(log.order, (std::vector<UINT>{WM_USER, WM_PAINT}));
  EXPECT_EQ(log.painted[0].right, 300);
  EXPECT_EQ(log.painted[0].bottom, 200);

  RECT part{10, 10, 20, 30};
  InvalidateRect(window, &part, FALSE);
  RECT more{50, 5, 60, 15};
  InvalidateRect(window, &more, FALSE);
  Drain();
  ASSERT_EQ(log.painted.size(), 2u);
  // Two invalidations before one drain give a single paint of their bounding box: left 10 and
  // bottom 30 from the first rectangle, top 5 and right 60 from the second.
  EXPECT_EQ(log.painted[1].left, 10);
  EXPECT_EQ(log.painted[1].top, 5);
  EXPECT_EQ(log.painted[1].right, 60);
  EXPECT_EQ(log.painted[1].bottom, 30);

  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);  // paints at once, not through the queue
  // UpdateWindow painted synchronously and consumed the invalidation, so the drain below must find
  // no paint left.
  EXPECT_EQ(log.painted.size(), 3u);
  Drain();
  EXPECT_EQ(log.painted.size(), 3u);
  DestroyWindow(window);
}

TEST(Paint, DefaultProcedureValidatesSoPaintDoesNotRepeat) {
  int paints = 0;
  HWND window = MakeWindow([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_PAINT) ++paints;
    return std::nullopt;
  }, WS_POPUP | WS_VISIBLE);
  SetWindowPos(window, nullptr, 0, 0, 10, 10, SWP_NOZORDER);
  Drain();
  EXPECT_EQ(paints, 1);
  DestroyWindow(window);
}

TEST(Paint, InvalidatingFromAnotherThreadWakesTheOwner) {
  PaintLog log;
  HWND window = MakeWindow(log.Handler(), WS_POPUP | WS_VISIBLE);
  SetWindowPos(window, nullptr, 0, 0, 10, 10, SWP_NOZORDER);
  Drain();
  size_t before = log.painted.size();
  std::thread worker([&] { InvalidateRect(window, nullptr, FALSE); });
  MSG msg;
  // GetMessageW blocks here until the worker's InvalidateRect wakes this thread, and the first
  // message it returns must be the paint.
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  DispatchMessageW(&msg);
  worker.join();
  EXPECT_EQ(log.painted.size(), before + 1);
  DestroyWindow(window);
}

}  // namespace
