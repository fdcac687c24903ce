// The page window over the real browser layer: the bridge's requests from a
// page reach it and, relayed, the main window (a test window here). And the
// book viewer: keys that reach its own window, its cache folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BookBrowser.h"
#include "ClientMessages.h"
#include "LocalFileServer.h"
#include "MainUi.h"
#include "MyBrowser.h"
#include "SignIn.h"
#include "WindowStyles.h"
#include "dui/UIlib.h"
#include "TestWindow.h"
#include "winapi/paths.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace {

struct SchoolChange {
  std::u16string name, picture;
};

class PageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An earlier case's browser data can reach the disk after that case's
    // clean-up: its browser goes only when its program ends.
    std::error_code ignored;
    fs::remove_all(CacheRoot(), ignored);
    DuiLib::CPaintManagerUI::SetInstancePath(winapi::WindowsPath(DIST_DIR).c_str());
    g_hSignInWnd = nullptr;  // no sign-in window: a registration would go nowhere
    g_hMainWnd = test::MakeWindow(
        [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
          if (message == WM_SCHOOL_NAME_CHANGED) {
            schools.push_back({reinterpret_cast<LPCWSTR>(wParam), reinterpret_cast<LPCWSTR>(lParam)});
            return 0;
          }
          if (message >= 2025 && message <= 2058) others.push_back(message);
          return std::nullopt;
        },
        WS_POPUP | WS_VISIBLE);
  }

  void TearDown() override {
    DestroyWindow(g_hMainWnd);
    g_hMainWnd = nullptr;
    std::error_code ignored;
    fs::remove_all(CacheRoot(), ignored);
  }

  // The page window's cache folders lie beside the running program.
  static fs::path CacheRoot() { return fs::read_symlink("/proc/self/exe").parent_path() / "MyCaChe"; }

  // Runs a page window as its creators do; a page that never closes it is
  // closed after a generous limit and gives result 0.
  UINT RunPage(LPCWSTR windowName, const std::string& page) {
    std::string url = pages.Url(page);
    MyBrowser* window = new MyBrowser(windowName, url.c_str());
    HWND hwnd = window->Create(g_hMainWnd, u"MyBrowser", kModalWindowStyle, WS_EX_WINDOWEDGE);
    window->CenterWindow();
    static HWND s_open;
    s_open = hwnd;
    UINT_PTR guard = SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) {
      PostMessageW(s_open, WM_CLOSE, 0, 0);
    });
    UINT result = window->ShowModal();
    KillTimer(nullptr, guard);
    delete window;
    return result;
  }

  // Handles every message the thread has, and what they post in turn.
  static void HandlePendingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }

  testsupport::LocalFileServer pages{PAGES_DIR};
  std::vector<SchoolChange> schools;
  std::vector<UINT> others;
};

TEST_F(PageWindowTest, ChosenSchoolReachesTheMainWindowAndThePageClosesTheWindow) {
  EXPECT_EQ(RunPage(u"Regist", "school.html"), 1u);
  ASSERT_EQ(schools.size(), 1u);
  EXPECT_EQ(schools[0].name, u"第一中学 \"一分校\"");
  EXPECT_EQ(schools[0].picture, u"http://127.0.0.1/schools/1.png");
  EXPECT_TRUE(others.empty());
  EXPECT_TRUE(fs::is_directory(CacheRoot() / "Regist"));
}

TEST_F(PageWindowTest, BookRequestsDoNothingAndTheWayBackClosesTheWindow) {
  EXPECT_EQ(RunPage(u"getPasswd", "elsewhere.html"), 1u);
  EXPECT_TRUE(schools.empty());
  EXPECT_TRUE(others.empty());
  EXPECT_TRUE(fs::is_directory(CacheRoot() / "getPasswd"));
  EXPECT_FALSE(fs::exists(CacheRoot() / "Regist"));
}

TEST_F(PageWindowTest, AKeyThatReachesTheBookViewersOwnWindowDoesNothing) {
  std::string url = pages.Url("still.html");
  auto* viewer = new BookBrowser(u"book10", url.c_str());
  HWND hwnd = viewer->Create(g_hMainWnd, u"BookBrowser", kModalWindowStyle, WS_EX_WINDOWEDGE);
  for (WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}, WPARAM{'A'}}) {
    PostMessageW(hwnd, WM_KEYDOWN, key, 0);
    HandlePendingMessages();
    EXPECT_TRUE(IsWindow(hwnd)) << "key " << key;
  }
  // The browser keeps its data in the book's own folder.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::is_directory(CacheRoot() / "book10") && std::chrono::steady_clock::now() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    HandlePendingMessages();
  }
  EXPECT_TRUE(fs::is_directory(CacheRoot() / "book10"));
  EXPECT_FALSE(fs::exists(CacheRoot() / "book1"));
  PostMessageW(hwnd, WM_BROWSER_CLOSE, 0, 0);
  EXPECT_EQ(viewer->ShowModal(), 1u);
  delete viewer;
  EXPECT_TRUE(others.empty());
}

}  // namespace
