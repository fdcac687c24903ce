/*
 * Exercises the window layer against Win32 behaviour. It covers creation messages and failure,
 * geometry and coordinate mapping, destruction order, window longs and subclassing, text, enabling
 * and properties, show states, z-order, screen size, cross-thread calls, activation, and key
 * state. Windows come from MakeWindow with a handler whose nullopt result leaves the message to
 * the default handling. Recorder, the presenters, and the inline handlers log what arrives.
 * window_probe runs as a second process where the screen size must be read in a fresh process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "TestWindow.h"

using test::MakeWindow;

namespace {

// One shared log for all windows keeps the order across windows, which the destruction test
// compares entry by entry.
struct Recorder {
  std::vector<std::pair<HWND, UINT>> messages;
  test::Handler Record(std::vector<UINT> watched) {
    // watched is captured by value, so the list passed in may be a temporary.
    return [this, watched](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      for (UINT w : watched)
        if (w == message) messages.emplace_back(hwnd, message);
      return std::nullopt;
    };
  }
  std::vector<UINT> Of(HWND hwnd) const {
    std::vector<UINT> result;
    for (auto& [h, m] : messages)
      if (h == hwnd) result.push_back(m);
    return result;
  }
};

TEST(Window, CreationSendsNcCreateAndCreateWithTheCallersParameters) {
  std::vector<UINT> seen;
  LPVOID passed = nullptr;
  std::u16string name;
  HWND hwnd = MakeWindow([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NCCREATE || message == WM_CREATE || message == WM_SIZE ||
        message == WM_MOVE || message == WM_SHOWWINDOW)
      seen.push_back(message);
    if (message == WM_CREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      passed = create->lpCreateParams;
      name = create->lpszName;
    }
    return std::nullopt;
  }, WS_POPUP | WS_VISIBLE, nullptr, u"pMenu");
  ASSERT_TRUE(IsWindow(hwnd));
  // WM_NCCREATE comes before WM_CREATE. WS_VISIBLE then brings WM_SIZE, WM_MOVE and WM_SHOWWINDOW
  // in that order.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  EXPECT_NE(passed, nullptr);
  EXPECT_EQ(name, u"pMenu");
  EXPECT_TRUE(IsWindowVisible(hwnd));
  WCHAR title[16];
  // The return value counts the five characters copied, not the terminator.
  EXPECT_EQ(GetWindowTextW(hwnd, title, 16), 5);
  EXPECT_EQ(std::u16string(title), u"pMenu");
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Window, FailingCreateLeavesNoWindow) {
  HWND created = nullptr;
  HWND hwnd = MakeWindow([&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Records the handle seen during creation so the test can check afterwards that it no longer
    // names a window.
    created = h;
    // Returning -1 from WM_CREATE makes creation fail, so MakeWindow gets null and the half-made
    // window must be gone.
    if (message == WM_CREATE) return -1;
    return std::nullopt;
  });
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_FALSE(IsWindow(created));
  // An unregistered class name fails creation with null.
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

TEST(Window, DefaultPopupStandsAtTheOriginAndSizesFollowSetWindowPos) {
  HWND hwnd = MakeWindow(nullptr, WS_POPUP);
  RECT rect;
  ASSERT_TRUE(GetWindowRect(hwnd, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);

  int width = 0, height = 0;
  HWND sized = MakeWindow([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_SIZE) {
      // WM_SIZE packs the client width in the low word and the height in the high word of lParam.
      width = LOWORD(lParam);
      height = HIWORD(lParam);
    }
    return std::nullopt;
  });
  ASSERT_TRUE(SetWindowPos(sized, HWND_TOP, 100, 50, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  ASSERT_TRUE(GetWindowRect(sized, &rect));
  EXPECT_EQ(rect.left, 100);
  // The bottom is the top plus the height: 50 + 480 = 530.
  EXPECT_EQ(rect.bottom, 530);
  ASSERT_TRUE(GetClientRect(sized, &rect));
  EXPECT_EQ(rect.right, 640);

  // Client and screen coordinates, also through a child window.
  HWND child = MakeWindow(nullptr, WS_CHILD | WS_VISIBLE, sized);
  ASSERT_TRUE(SetWindowPos(child, nullptr, 10, 20, 50, 50, SWP_NOZORDER));
  POINT point{5, 5};
  ASSERT_TRUE(ClientToScreen(child, &point));
  // The child sits at (10, 20) in the parent's client area, and the parent's client area starts at
  // its window origin (100, 50). The point (5, 5) therefore maps to 100 + 10 + 5 = 115 and 50 + 20
  // + 5 = 75.
  EXPECT_EQ(point.x, 115);
  EXPECT_EQ(point.y, 75);
  ASSERT_TRUE(ScreenToClient(sized, &point));
  // Mapping back into the parent's client area subtracts its origin: 115 − 100 = 15 and 75 − 50 =
  // 25.
  EXPECT_EQ(point.x, 15);
  EXPECT_EQ(point.y, 25);
  // Moving the parent moves the child with it.
  SetWindowPos(sized, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(child, &rect);
  // With the parent now at (0, 0), the child's screen left is its own offset, 10.
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(GetParent(child), sized);
  EXPECT_EQ(GetWindow(sized, GW_CHILD), child);
  DestroyWindow(hwnd);
  DestroyWindow(sized);
  // Destroying the parent took the child with it.
  EXPECT_FALSE(IsWindow(child));
}

TEST(Window, DestroyTakesOwnedWindowsAndChildrenInWindowsOrder) {
  Recorder recorder;
  const std::vector<UINT> watched{WM_DESTROY, WM_NCDESTROY};
  HWND owner = MakeWindow(recorder.Record(watched), WS_POPUP);
  HWND child = MakeWindow(recorder.Record(watched), WS_CHILD, owner);
  HWND owned = MakeWindow(recorder.Record(watched), WS_POPUP, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a pop-up's parent is its owner

  ASSERT_TRUE(DestroyWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(child));
  // The owned pop-up is destroyed completely first. Then the owner gets WM_DESTROY, its child
  // follows fully, and the owner's WM_NCDESTROY comes last.
  std::vector<std::pair<HWND, UINT>> expected{{owned, WM_DESTROY}, {owned, WM_NCDESTROY},
                                              {owner, WM_DESTROY}, {child, WM_DESTROY},
                                              {child, WM_NCDESTROY}, {owner, WM_NCDESTROY}};
  EXPECT_EQ(recorder.messages, expected);
  // A second destroy on the same handle fails and sets ERROR_INVALID_WINDOW_HANDLE as the last
  // error.
  EXPECT_FALSE(DestroyWindow(owner));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Window, CloseThroughDefWindowProcDestroys) {
  HWND hwnd = MakeWindow(nullptr);
  EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Window, LongValuesStylesAndUserData) {
  HWND hwnd = MakeWindow(nullptr, 0x96C80000 & ~WS_VISIBLE, nullptr, u"", WS_EX_WINDOWEDGE);
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  // The expected value is the requested style with only the WS_VISIBLE bit cleared, since the
  // window was created hidden.
  EXPECT_EQ(static_cast<DWORD>(style), 0x86C80000u);
  EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE), WS_EX_WINDOWEDGE);
  // A full-screen viewer drops caption and frame and becomes a maximised pop-up.
  SetWindowLongW(hwnd, GWL_STYLE, (style & 0xFF3BFFFF) | 0x81000000);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & (WS_CAPTION | WS_MAXIMIZE),
            static_cast<DWORD>(WS_MAXIMIZE));

  // The test windows keep their handler in GWLP_USERDATA; a plain value
  // round-trips through it too.
  LONG_PTR handler = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
  // SetWindowLongPtrW returns the previous value, which must be the stored handler.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0x1234), handler);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0x1234);
  // Restoring the handler is needed because the test window's own procedure reads it from
  // GWLP_USERDATA.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, handler);

  // Subclassing: the new procedure gets the messages and can pass them on.
  static WNDPROC original;
  static int seen;
  seen = 0;
  original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) ++seen;
    // Chaining to the saved procedure keeps the test window's handler and the default handling
    // working under the subclass.
    return CallWindowProcW(original, h, m, w, l);
  }));
  SendMessageW(hwnd, WM_USER, 0, 0);
  EXPECT_EQ(seen, 1);
  // A null handle reads as 0 and sets ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_EQ(GetWindowLongW(nullptr, GWL_STYLE), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  DestroyWindow(hwnd);
}

TEST(Window, TextEnableAndProperties) {
  HWND hwnd = MakeWindow(nullptr);
  ASSERT_TRUE(SetWindowTextW(hwnd, u"BookBrowser"));
  WCHAR buffer[8];
  // An 8-character buffer holds 7 characters plus the terminator, while GetWindowTextLengthW still
  // reports all 11.
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 8), 7);  // cut to the buffer
  EXPECT_EQ(std::u16string(buffer), u"BookBro");
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 11);

  EXPECT_TRUE(IsWindowEnabled(hwnd));
  // EnableWindow returns whether the window was disabled before the call: FALSE here, and TRUE on
  // the re-enable below.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));

  int data = 7;
  // A property stores the pointer itself, and RemovePropW hands that same pointer back.
  EXPECT_TRUE(SetPropW(hwnd, u"surface", &data));
  EXPECT_EQ(GetPropW(hwnd, u"surface"), &data);
  EXPECT_EQ(RemovePropW(hwnd, u"surface"), &data);
  EXPECT_EQ(GetPropW(hwnd, u"surface"), nullptr);
  DestroyWindow(hwnd);
}

TEST(Window, ShowHideMaximizeAndFocus) {
  std::vector<UINT> focus;
  std::vector<WPARAM> sizeKinds;
  HWND hwnd = MakeWindow([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) focus.push_back(message);
    if (message == WM_SIZE) sizeKinds.push_back(wParam);
    return std::nullopt;
  });
  SetWindowPos(hwnd, nullptr, 10, 10, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // ShowWindow returns the previous visibility, FALSE here. SW_SHOWNOACTIVATE shows without
  // sending any focus message.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNOACTIVATE));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(focus.empty());
  // TRUE because the window was already visible. SW_SHOW activates it, giving it focus and the
  // foreground.
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_EQ(GetForegroundWindow(), hwnd);

  ShowWindow(hwnd, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(hwnd));
  RECT rect;
  GetWindowRect(hwnd, &rect);
  // Maximising spans the full screen width.
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));
  ShowWindow(hwnd, SW_RESTORE);
  GetWindowRect(hwnd, &rect);
  // Restoring returns to the rectangle from before maximising: left 10, right 10 + 200.
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.right, 210);
  // Cleared so only the size kinds from minimise and restore are compared.
  sizeKinds.clear();
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_EQ(sizeKinds, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED}));

  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // Hiding the focused window drops focus, which delivers the WM_KILLFOCUS that pairs with the
  // earlier WM_SETFOCUS.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(focus, (std::vector<UINT>{WM_SETFOCUS, WM_KILLFOCUS}));
  DestroyWindow(hwnd);
}

TEST(Window, MaximisedByAStyleWriteKeepsTheRectangleItIsGivenWhenShownNormal) {
  HWND hwnd = MakeWindow(nullptr, WS_POPUP);
  SetWindowPos(hwnd, nullptr, 10, 10, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  // Setting WS_MAXIMIZE through a style write does not move the window. The window then places
  // itself, and SW_SHOWNORMAL must keep that 640 by 480 rectangle rather than return to the 200 by
  // 100 one and clear the maximised state.
  SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | WS_MAXIMIZE);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 640, 480, 0);  // a full-screen window places itself
  ShowWindow(hwnd, SW_SHOWNORMAL);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 480);
  EXPECT_FALSE(IsZoomed(hwnd));
  DestroyWindow(hwnd);
}

TEST(Window, TopmostAndZOrder) {
  HWND back = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE);
  HWND front = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE);
  HWND toast = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, nullptr, u"", WS_EX_TOOLWINDOW);
  SetWindowPos(toast, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Moving to HWND_TOPMOST sets WS_EX_TOPMOST in the extended style.
  EXPECT_TRUE(GetWindowLongW(toast, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // A plain window brought to the top stays below the topmost one.
  SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The z-order now runs toast, back, front from the top.
  EXPECT_EQ(GetWindow(toast, GW_HWNDNEXT), back);
  EXPECT_EQ(GetWindow(back, GW_HWNDNEXT), front);
  BringWindowToTop(front);
  // BringWindowToTop puts front directly under the topmost toast, ahead of back.
  EXPECT_EQ(GetWindow(toast, GW_HWNDNEXT), front);
  for (HWND hwnd : {back, front, toast}) DestroyWindow(hwnd);
}

// The screen is the display's when there is one, else a virtual 1920 x 1080;
// the work area is the whole screen. The size is read once per process, so
// the case without a display runs in a second one.
TEST(Window, ScreenIsTheDisplaysOrAVirtualFullHdOne) {
  // Without DISPLAY in its environment, the probe must fall back to 1920 by 1080 with a work area
  // covering the whole screen.
  testsupport::RunResult headless = testsupport::RunToEnd({WINDOW_PROBE_PATH, "screen"}, {"DISPLAY"});
  EXPECT_EQ(headless.status, 0);
  EXPECT_EQ(headless.output, "1920 1080 0 0 1920 1080\n");

  testsupport::RunResult here = testsupport::RunToEnd({WINDOW_PROBE_PATH, "screen"});
  int cx = 0, cy = 0;
  ASSERT_EQ(std::sscanf(here.output.c_str(), "%d %d", &cx, &cy), 2) << here.output;
  EXPECT_EQ(cx, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(cy, GetSystemMetrics(SM_CYSCREEN));
  // Only when this process also lacks a display must both outputs match exactly.
  if (!std::getenv("DISPLAY")) {
    EXPECT_EQ(here.output, headless.output);
  }
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // The work area ends where the screen does.
  EXPECT_EQ(work.right, cx);
  EXPECT_EQ(work.bottom, cy);
}

TEST(Window, OnlyTheOwningThreadDestroysAndOthersChangeThroughIt) {
  HWND hwnd = MakeWindow(nullptr);
  DWORD uiThread = GetCurrentThreadId();
  DWORD moveThread = 0;
  static WNDPROC original;
  // SetWindowLongPtrW returns the old procedure, kept so the subclass can pass every message on.
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // The "thread" property points at moveThread, so the subclass records which thread handled the
    // move.
    if (m == WM_WINDOWPOSCHANGED) *reinterpret_cast<DWORD*>(GetPropW(h, u"thread")) = GetCurrentThreadId();
    return CallWindowProcW(original, h, m, w, l);
  })));
  SetPropW(hwnd, u"thread", &moveThread);
  // destroyed starts true so a false written by the worker is what the test sees.
  std::atomic<bool> destroyed{true}, moved{false};
  std::thread worker([&] {
    // Destroying from a thread that does not own the window must fail.
    destroyed = DestroyWindow(hwnd);
    moved = SetWindowPos(hwnd, nullptr, 5, 5, 10, 10, SWP_NOZORDER);
    PostMessageW(hwnd, WM_NULL, 0, 0);  // wakes the loop to see it
  });
  ASSERT_TRUE(test::PumpUntil([&] { return moved.load(); }));
  worker.join();
  EXPECT_FALSE(destroyed.load());
  // WM_WINDOWPOSCHANGED ran on the owning thread, not on the worker.
  EXPECT_EQ(moveThread, uiThread);
  DestroyWindow(hwnd);
}

}  // namespace

namespace {

// Hears which top-level window is to get the display's keyboard.
class ActivationPresenter : public winapi::WindowPresenter {
 public:
  // Logs each top-level window reported as activated, in order.
  void WindowActivated(HWND hwnd) override { activated.push_back(hwnd); }
  std::vector<HWND> activated;
};

}  // namespace

TEST(Window, TheKeyboardGoesToTheActivatedWindowAndBackToItsOwner) {
  ActivationPresenter presenter;
  winapi::SetWindowPresenter(&presenter);
  HWND owner = MakeWindow(nullptr, WS_POPUP);
  HWND field = MakeWindow(nullptr, WS_CHILD | WS_VISIBLE, owner);
  HWND dialog = MakeWindow(nullptr, WS_POPUP, owner);
  HWND quiet = MakeWindow(nullptr, WS_POPUP, owner);
  // Each step runs act, then checks the focused window and the exact list of activation reports
  // that step caused.
  struct Step {
    const char* what;
    std::function<void()> act;
    HWND focus;
    std::vector<HWND> activated;
  } steps[] = {
      {"shown with an activating command",
       [&] { ShowWindow(owner, SW_SHOWNORMAL); },
       owner,
       {owner}},
      {"focus inside the same window", [&] { SetFocus(field); }, field, {}},
      {"shown without activation", [&] { ShowWindow(quiet, SW_SHOWNOACTIVATE); }, field, {}},
      {"a dialog shown", [&] { ShowWindow(dialog, SW_SHOW); }, dialog, {dialog}},
      {"the active dialog hidden", [&] { ShowWindow(dialog, SW_HIDE); }, owner, {owner}},
      {"shown again", [&] { ShowWindow(dialog, SW_SHOW); }, dialog, {dialog}},
      {"the active dialog destroyed", [&] { DestroyWindow(dialog); }, owner, {owner}},
      {"an inactive window destroyed", [&] { DestroyWindow(quiet); }, owner, {}},
  };
  for (Step& step : steps) {
    // Clearing per step makes each expected list cover only that step's action.
    presenter.activated.clear();
    step.act();
    // Every step here names a focus window; a null focus would skip the focus check.
    if (step.focus) {
      EXPECT_EQ(GetFocus(), step.focus) << step.what;
    }
    EXPECT_EQ(presenter.activated, step.activated) << step.what;
  }
  // A disabled owner does not take the keyboard back.
  HWND box = MakeWindow(nullptr, WS_POPUP, owner);
  ShowWindow(box, SW_SHOW);
  // Disabling the owner while the box is active means that destroying the box finds no window to
  // hand activation back to.
  EnableWindow(owner, FALSE);
  presenter.activated.clear();
  DestroyWindow(box);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(presenter.activated.empty());
  // Removing the presenter stops later tests from reporting into this stack object.
  winapi::SetWindowPresenter(nullptr);
  DestroyWindow(owner);
}

TEST(Window, KeysMeetTheModifiersThatWereDownWhenTheyWereTyped) {
  // Ctrl+A and a plain B are queued before the loop handles any of them.
  HWND hwnd = MakeWindow(nullptr, WS_POPUP);
  for (auto [message, key] : {std::pair<UINT, WPARAM>{WM_KEYDOWN, VK_CONTROL},
                              {WM_KEYDOWN, 'A'},
                              {WM_KEYUP, 'A'},
                              {WM_KEYUP, VK_CONTROL},
                              {WM_KEYDOWN, 'B'},
                              {WM_KEYUP, 'B'}})
    PostMessageW(hwnd, message, key, 1);
  std::vector<std::pair<WPARAM, bool>> controlAtKey;
  std::u16string typed;
  MSG msg{};
  // Messages are never dispatched. TranslateMessage posts WM_CHAR, which this same loop picks up
  // later.
  while (PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_KEYDOWN && msg.wParam != VK_CONTROL)
      controlAtKey.emplace_back(msg.wParam, GetKeyState(VK_CONTROL) < 0);
    if (msg.message == WM_CHAR) typed += static_cast<char16_t>(msg.wParam);
    TranslateMessage(&msg);
  }
  EXPECT_EQ(controlAtKey, (std::vector<std::pair<WPARAM, bool>>{{'A', true}, {'B', false}}));
  // Ctrl+A translates to the control character U+0001 and plain B to lowercase b. The literal is
  // split so \x01 and b are not read as one hex escape.
  EXPECT_EQ(typed,
            u"\x01"
            u"b");
  // Once the queue is read through, the key-up leaves Ctrl reported as not down.
  EXPECT_FALSE(GetKeyState(VK_CONTROL) < 0);
  DestroyWindow(hwnd);
}
