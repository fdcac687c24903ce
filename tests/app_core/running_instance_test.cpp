// The single-instance check over real windows of the window layer (other
// processes' windows are found the same way, through its window registry).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "ClientEntry.h"
#include "Files.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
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

// Another client that owns the running client's mutex (here one named for
// the test: the start under test keeps what it owns), as one that is still
// finishing does; a thread of the test stands in for its process. Once the
// start under test says that it waits, the client does `meanwhile` (its
// messages pumped, as a client's are) and then ends: it lets the mutex go.
class OtherClient {
 public:
  OtherClient(LPCWSTR mutexName, std::function<void()> meanwhile) {
    debugOutput_.Set("VELQUIN_DEBUG_OUTPUT", log_.c_str());
    std::promise<void> owned;
    std::future<void> ownsIt = owned.get_future();
    thread_ = std::thread([this, mutexName, meanwhile, owned = std::move(owned)]() mutable {
      HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName);
      owned.set_value();
      sawTheStartWait_ = test::PumpUntil(
          [&] { return testsupport::ReadWholeFile(log_).find("waits") != std::string::npos; });
      meanwhile();
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    });
    ownsIt.wait();
  }
  ~OtherClient() { thread_.join(); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  bool sawTheStartWait() const { return sawTheStartWait_; }

 private:
  testsupport::TempFolder folder_{"vq-running-"};
  const std::string log_ = folder_.posix() + "/debug.log";
  ScopedEnv debugOutput_;
  std::atomic<bool> sawTheStartWait_{false};
  std::thread thread_;
};

// A client whose windows have closed while it still finishes (an unpack to
// record) runs until its process ends: a start waits for that, then owns
// the mutex for good.
TEST(RunningInstanceTest, AStartWaitsUntilAClientWithoutWindowsHasEnded) {
  const LPCWSTR name = u"Velquin.RunningClient.finishing";
  g_instanceFound = false;
  {
    OtherClient finishing(name, [] {});
    EXPECT_TRUE(BecomeRunningClient(name));
    EXPECT_TRUE(finishing.sawTheStartWait());
  }
  EXPECT_FALSE(g_instanceFound);
  std::thread([name] {
    HANDLE next = CreateMutexW(nullptr, TRUE, name);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    EXPECT_EQ(WaitForSingleObject(next, 100), DWORD{WAIT_TIMEOUT});
    CloseHandle(next);
  }).join();
}

// The client that owns the mutex was starting, not finishing: once its
// window shows, it is brought forward and the start ends.
TEST(RunningInstanceTest, AStartThatWaitsEndsWhenAClientWindowShows) {
  g_instanceFound = false;
  std::atomic<HWND> shown{nullptr};
  std::atomic<bool> decided{false};
  const LPCWSTR name = u"Velquin.RunningClient.starting";
  OtherClient starting(name, [&] {
    HWND window = Window(u"pSignIn", true);
    shown = window;
    test::PumpUntil([&] { return decided.load(); });
    DestroyWindow(window);
  });
  HWND other = Window(u"other", true);
  SetForegroundWindow(other);
  const bool becameRunning = BecomeRunningClient(name);
  const HWND foreground = GetForegroundWindow();
  decided = true;
  EXPECT_FALSE(becameRunning);
  EXPECT_TRUE(g_instanceFound);
  EXPECT_TRUE(starting.sawTheStartWait());
  EXPECT_EQ(foreground, shown.load());
  DestroyWindow(other);
}

}  // namespace
