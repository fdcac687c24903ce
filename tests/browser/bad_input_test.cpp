// Pages and places that go wrong: the client's UI thread never hangs, the
// program never crashes, and WebKit shows its own error page.
#include <cairo.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Bridge.h"
#include "BrowserTestSupport.h"
#include "include/cef_snapshot.h"
#include "winapi/text.h"

namespace browsertest {
namespace {

// A server that takes connections and never answers.
class SilentServer {
 public:
  SilentServer() {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(socket_, 8);
    socklen_t length = sizeof(address);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { Stop(); }
  void Stop() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
  }
  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/book/index.html";
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

class BadInputTest : public ::testing::Test {
 protected:
  void Open(const std::string& url, const std::string& cacheFolder = std::string()) {
    handler_->hostWindow = host_.hwnd();
    CreateBrowserIn(host_, handler_.get(), url, cacheFolder);
    ASSERT_TRUE(PumpUntil([&] { return handler_->created > 0; }));
    browser_ = handler_->Browser();
  }
  // The host window still handles what is posted to it.
  bool HostResponds() {
    size_t before = host_.received.size();
    PostMessageW(host_.hwnd(), WM_BROWSER_GOTO_MAIN, 0, 0);
    return PumpUntil([&] { return host_.received.size() > before; });
  }

  Pages pages_;
  HostWindow host_;
  CefRefPtr<RecordingHandler> handler_ = new RecordingHandler();
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(BadInputTest, AThrowingPageGoesOnAndIsDrawnOffscreen) {
  Open(pages_.Url("throws.html"));
  ASSERT_TRUE(PumpUntil([&] { return host_.BrowserTitle() == u"survived:func: C++!"; }));
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(WM_BROWSER_CLOSE) == 1; }));
  // Offscreen, the page can still be saved as a picture.
  testsupport::TempFolder folder("snapshot ");
  std::string png = folder.posix() + "/page.png";
  ASSERT_TRUE(CefSaveBrowserSnapshot(browser_, png));
  cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(shot), 800);
  uint32_t pixel = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(shot) +
                                               300 * cairo_image_surface_get_stride(shot))[400];
  EXPECT_EQ(pixel & 0xFFFFFF, 0xFF0000u);
  cairo_surface_destroy(shot);
}

TEST_F(BadInputTest, APageThatLoopsForeverHangsNeitherTheHostNorTheShutdown) {
  Open(pages_.Url("loop.html"));
  ASSERT_TRUE(PumpUntil([&] { return host_.Count(WM_OPEN_SYSTEM_BROWSER) == 1; }));
  EXPECT_TRUE(HostResponds());
  // The browser still closes with its window.
  DestroyWindow(host_.hwnd());
  EXPECT_TRUE(PumpUntil([&] { return handler_->closed == 1; }));
}

TEST_F(BadInputTest, AnAddressThatDoesNotResolveShowsWebKitsErrorPage) {
  Open("http://no-such-host.invalid/book/index.html");
  ASSERT_TRUE(PumpUntil([&] { return handler_->loadErrors == 1; }));
  EXPECT_NE(handler_->lastError, ERR_NONE);
  ASSERT_TRUE(PumpUntil([&] { return handler_->loadsEnded > 0; }));
  EXPECT_TRUE(HostResponds());
}

TEST_F(BadInputTest, AServerThatNeverAnswersLeavesTheHostResponsiveAndClosable) {
  SilentServer server;
  Open(server.Url());
  EXPECT_TRUE(PumpUntil([&] { return browser_->IsLoading(); }));
  EXPECT_TRUE(HostResponds());
  EXPECT_TRUE(browser_->IsLoading());
  DestroyWindow(host_.hwnd());
  EXPECT_TRUE(PumpUntil([&] { return handler_->closed == 1; }));
}

TEST_F(BadInputTest, AnEmptyOrDamagedPackageFolderShowsTheErrorPageWhenTheServerIsGone) {
  testsupport::TempFolder root("packages ");
  std::string damaged = root.posix() + "/MyCaChe/book2";
  std::filesystem::create_directories(damaged + "/CacheStorage");
  for (const char* name : {"/cookies.sqlite", "/CacheStorage/salt", "/serviceworkers.db"}) {
    std::ofstream file(damaged + name, std::ios::binary);
    file << "not what WebKit wrote\x01\x02\xff";
  }
  SilentServer gone;
  gone.Stop();  // nothing listens there any more
  std::string unreachable = gone.Url() + "?id=7&name=null";
  for (const std::string& folder : {root.posix() + "/MyCaChe/book1", damaged}) {
    CefRefPtr<RecordingHandler> handler = new RecordingHandler();
    HostWindow host;
    handler->hostWindow = host.hwnd();
    CreateBrowserIn(host, handler.get(), unreachable, folder);
    ASSERT_TRUE(PumpUntil([&] { return handler->loadErrors == 1 && handler->loadsEnded > 0; }))
        << folder;
  }
}

// Resident size of this process's web processes, in MiB.
long WebProcessMiB() {
  long kb = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream status(entry.path() / "status");
    std::string line, name;
    long rss = 0;
    int parent = 0;
    while (std::getline(status, line)) {
      if (line.rfind("Name:", 0) == 0) name = line.substr(6);
      if (line.rfind("PPid:", 0) == 0) parent = std::atoi(line.c_str() + 5);
      if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
    }
    if (parent == getpid() && name.find("WebKitWebProces") != std::string::npos) kb += rss;
  }
  return kb / 1024;
}

// Each page holds 16 MB; 35 pages kept alive would add over 500 MB.
TEST_F(BadInputTest, PagesLoadedOneAfterAnotherDoNotPileUpInTheWebProcess) {
  // Each load waits for the page before it: WebKit can lose a navigation
  // given while a new view's first one is still starting its web process.
  Open(pages_.Url("heavy.html?0"));
  ASSERT_TRUE(PumpUntil([&] { return host_.BrowserTitle() == u"heavy:?0"; }));
  long early = 0;
  for (int i = 1; i <= 40; ++i) {
    if (i == 5) early = WebProcessMiB();
    std::string query = "?" + std::to_string(i);
    browser_->GetMainFrame()->LoadURL(pages_.Url("heavy.html" + query));
    ASSERT_TRUE(
        PumpUntil([&] { return host_.BrowserTitle() == u"heavy:" + winapi::FromUtf8(query); }));
  }
  // Old pages go when the web process's collector runs, and it runs when a
  // page allocates: the last page makes garbage until they are gone. Pages
  // that are kept never go, however much garbage is made.
  auto giveUp = std::chrono::steady_clock::now() + testsupport::kHangGuard;
  for (int round = 1;
       WebProcessMiB() - early >= 200 && std::chrono::steady_clock::now() < giveUp; ++round) {
    std::string title = "garbage:" + std::to_string(round);
    RunAndReadTitle(host_, browser_,
                    "for (let k = 0; k < 4; ++k) new Float64Array(2 * 1024 * 1024).fill(k);"
                    "document.title = '" + title + "';",
                    winapi::FromUtf8(title));
  }
  EXPECT_LT(WebProcessMiB() - early, 200) << WebProcessMiB() << " MiB from " << early << " MiB";
}

}  // namespace
}  // namespace browsertest
