/*
 * Tests finding windows by title and class, both in this process and from a second process through
 * the shared window registry. The second process is window_probe. RunProbe keeps this thread
 * pumping while the probe runs, so posted closes and foreground requests are handled while the
 * test waits. ForegroundPresenter captures the foreground requests the library forwards. The last
 * test starts probes with chosen folder settings, then checks which folder holds the registry,
 * that it is private, and what gets written to the debug output.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Files.h"
#include "TempFolder.h"
#include "TestWindow.h"

using test::MakeWindow;

namespace {

// Runs window_probe while the calling thread's message loop keeps running
// (the probe may ask this process to bring a window forward), until the
// probe has ended and alsoWaitFor holds; returns its exit status.
int RunProbe(std::vector<std::string> args, const std::function<bool()>& alsoWaitFor = [] { return true; }) {
  // The probe path becomes the program argument; args is taken by value, so the caller's list is
  // left as it was.
  args.insert(args.begin(), WINDOW_PROBE_PATH);
  testsupport::ChildProcess probe(std::move(args));
  EXPECT_TRUE(probe.started());
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the waiter posts
  // -100 only marks that Wait has not returned; code is read in the pump condition only after
  // ended is true.
  std::atomic<int> code{-100};
  std::atomic<bool> ended{false};
  DWORD caller = GetCurrentThreadId();
  std::thread waiter([&] {
    code = probe.Wait();
    ended = true;
    PostThreadMessageW(caller, WM_NULL, 0, 0);  // wakes the loop
  });
  // A nonzero exit ends the wait at once, since the effect alsoWaitFor looks for may never come.
  // On exit 0 the loop keeps pumping until that effect, such as a foreground request, has been
  // handled here.
  EXPECT_TRUE(test::PumpUntil([&] { return ended && (code != 0 || alsoWaitFor()); }));
  waiter.join();
  return code;
}

// Records each window the library asks to bring to the front, in order, so a test can check which
// one was asked for.
class ForegroundPresenter : public winapi::WindowPresenter {
 public:
  void ForegroundRequested(HWND hwnd) override { requested.push_back(hwnd); }
  std::vector<HWND> requested;
};

TEST(WindowRegistry, FindsLocalWindowsHiddenOrNot) {
  HWND hidden = MakeWindow(nullptr, WS_POPUP, nullptr, u"pSignIn");
  // A hidden window is still found by title. The second lookup shows the title match ignores case
  // and the class must match when one is given.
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
  // Cleared after the local SetForegroundWindow, so only requests caused by the probe remain.
  presenter.requested.clear();

  std::string self = std::to_string(getpid());
  EXPECT_EQ(RunProbe({"front", "pMainUi", self}, [&] { return !presenter.requested.empty(); }), 0);
  ASSERT_EQ(presenter.requested.size(), 1u);
  EXPECT_EQ(presenter.requested[0], main);
  EXPECT_EQ(GetForegroundWindow(), main);

  // Hidden, it is not found; shown again under a new title, it is found by that.
  ShowWindow(main, SW_HIDE);
  // Once hidden, the window no longer counts for the probe, which exits 1 for no match.
  EXPECT_EQ(RunProbe({"front", "pMainUi", self}), 1);
  SetWindowTextW(main, u"BookBrowser");
  ShowWindow(main, SW_SHOWNA);
  // The old title no longer matches after SetWindowTextW, so the registry follows the current
  // title.
  EXPECT_EQ(RunProbe({"front", "pMainUi", self}), 1);
  EXPECT_EQ(RunProbe({"front", "BookBrowser", self}, [&] { return presenter.requested.size() == 2; }), 0);
  DestroyWindow(main);
  // A destroyed window leaves no registry entry behind for the probe to find.
  EXPECT_EQ(RunProbe({"front", "BookBrowser", self}), 1);
  DestroyWindow(other);
  // Removing the presenter keeps later tests from calling into this stack object after it is gone.
  winapi::SetWindowPresenter(nullptr);
}

TEST(WindowRegistry, SecondProcessPostsToAWindow) {
  HWND signIn = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, nullptr, u"pSignIn");
  // The probe posts WM_CLOSE. The default handling here destroys the window, and the pump waits
  // until IsWindow turns false.
  EXPECT_EQ(RunProbe({"close", "pSignIn", std::to_string(getpid())}, [&] { return !IsWindow(signIn); }), 0);
  EXPECT_FALSE(IsWindow(signIn));
}

TEST(WindowRegistry, CrashedProcessLeavesNothingBehind) {
  // Death by signal is expected as the negated signal number.
  EXPECT_EQ(RunProbe({"crash", "pStale"}), -SIGKILL);
  // The crashed process never destroyed its window, yet neither lookup nor enumeration may still
  // see its title.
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

// Starts window_probe with the folder settings of the test's environment
// replaced by `settings`.
std::unique_ptr<testsupport::ChildProcess> StartProbe(std::vector<std::string> args,
                                                      const std::vector<std::string>& settings) {
  args.insert(args.begin(), WINDOW_PROBE_PATH);
  testsupport::ChildOptions options;
  // The bare names list inherited settings to replace. Entries from settings then give values, so
  // any of the four not set there is absent for the probe; for example, the first case runs
  // without XDG_RUNTIME_DIR.
  options.environment = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME", "VELQUIN_DEBUG_OUTPUT"};
  options.environment.insert(options.environment.end(), settings.begin(), settings.end());
  auto probe = std::make_unique<testsupport::ChildProcess>(std::move(args), options);
  // Returned as a unique_ptr so a caller can keep the holder running or Wait on a temporary
  // closer.
  EXPECT_TRUE(probe->started());
  return probe;
}

// Without a private runtime folder the registry lives in the user's cache
// folder, where nobody else can create it first; a folder it refuses is
// reported on the debug output.
TEST(WindowRegistry, ProcessesWithoutAPrivateRuntimeFolderStillFindEachOther) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;  // "<name>=<value>", "@" standing for the temporary folder
    std::string openFolder;             // made open to everyone first, "" for none
    std::string registry;               // the folder expected to hold the entries, "" for none
    std::string reported;               // expected on the debug output, "" for nothing
  } cases[] = {
      {"no runtime folder", {"HOME=@/home"}, "", "@/home/.cache/velquin-windows", ""},
      {"a cache folder", {"HOME=@/home", "XDG_CACHE_HOME=@/cache"}, "", "@/cache/velquin-windows", ""},
      {"a runtime folder open to all", {"HOME=@/home", "XDG_RUNTIME_DIR=@/shared"}, "@/shared",
       "@/home/.cache/velquin-windows", "refused @/shared"},
      {"a private runtime folder", {"HOME=@/home", "XDG_RUNTIME_DIR=@/run"}, "", "@/run/velquin-windows", ""},
      {"a registry folder planted open to all", {"HOME=@/home"}, "@/home/.cache/velquin-windows", "",
       "refused @/home/.cache/velquin-windows"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh folder, so a registry made by one case cannot be found by the next.
    testsupport::TempFolder temp("vq-registry-");
    auto expand = [&](std::string text) {
      // Replaces every '@' with the temporary path; for example, "HOME=@/home" becomes HOME set to
      // the temp folder plus "/home".
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, temp.posix());
      return text;
    };
    std::filesystem::create_directories(temp.posix() + "/home");
    std::filesystem::create_directories(temp.posix() + "/run");
    // /run exists in every case but only the private runtime folder case names it. Mode 0700 makes
    // it a folder the registry accepts.
    chmod((temp.posix() + "/run").c_str(), 0700);
    if (!c.openFolder.empty()) {
      std::filesystem::create_directories(expand(c.openFolder));
      // Mode 0777 makes the folder writable by everyone, which the cases expect to be refused and
      // reported.
      chmod(expand(c.openFolder).c_str(), 0777);
    }
    // Debug output goes to a per-case file, which is compared after both probes end.
    std::vector<std::string> settings{"VELQUIN_DEBUG_OUTPUT=" + temp.posix() + "/debug.txt"};
    for (const std::string& setting : c.settings) settings.push_back(expand(setting));

    const std::string ready = temp.posix() + "/ready";
    auto holder = StartProbe({"hold", "pHeld", ready}, settings);
    // Waiting for the ready file ensures the holder's window exists before the closer searches for
    // it.
    EXPECT_TRUE(test::PumpUntil([&] { return access(ready.c_str(), F_OK) == 0; })) << c.name;
    int closer = StartProbe({"close", "pHeld", std::to_string(holder->pid())}, settings)->Wait();
    // The closer exits 0 only after posting WM_CLOSE to a matching window and 1 when it found
    // none. Cases that expect no usable registry therefore expect 1.
    EXPECT_EQ(closer, c.registry.empty() ? 1 : 0) << c.name;
    if (closer == 0) {
      // The holder exits 0 only once its window is gone, proving the close went through the
      // registry.
      EXPECT_EQ(holder->Wait(), 0) << c.name << ": closed through the registry";
      struct stat info;
      EXPECT_EQ(stat(expand(c.registry).c_str(), &info), 0) << c.name;
      // Wherever the registry ends up, its folder must be private to the owner.
      EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name;
    }
    std::string debug = testsupport::ReadWholeFile(temp.posix() + "/debug.txt");
    if (c.reported.empty())
      EXPECT_EQ(debug, "") << c.name;
    else
      EXPECT_NE(debug.find(expand(c.reported)), std::string::npos) << c.name << ": " << debug;
  }
}

}  // namespace
