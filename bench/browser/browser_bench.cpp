// Figures of the browser layer, printed (run under a display: xvfb-run):
// - create to first painted frame of a book page, ours against a bare
//   WebKitWebView in the same run (rounds in alternating order);
// - a bridge call's round trip: the host window runs a script in the page
//   that calls a bridge function, until the host's window procedure has it;
//   and the cost of one synchronous bridge call inside the page;
// - memory of one open browser (this process and WebKit's processes).
#include <dirent.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BareView.h"
#include "Bridge.h"
#include "LocalFileServer.h"
#include "SimpleApp.h"
#include "SimpleHandler.h"
#include "include/cef_app.h"
#include "include/cef_request_context.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "winapi/text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy, sorts it, and picks index floor(share × n) capped at n - 1. For example, 7 values
// at 0.5 give index 3, the middle one, and 1000 values at 0.99 give index 990.
double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  size_t index =
      std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
  return values[index];
}

// Dispatches this thread's messages and waits at most 1 ms for new input between checks. A flag
// set by another thread is therefore seen within about a millisecond.
void SpinUntil(const std::function<bool()>& done) {
  while (!done()) {
    // Waits as the client's message loop does: a message sent from the
    // browser's UI thread wakes it at once.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Checks again before waiting, so a message just dispatched that completed the condition costs
    // no extra wait.
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
}

// Our layer's browser, offscreen like the bare view, in a context of its own.
class FirstFrameClient : public CefClient, public CefDisplayHandler, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override {
    if (title.ToString() == "painted" && !painted) {
      paintedAt = Clock::now();
      this->browser = browser;
      painted = true;
    }
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { closed = true; }
  // CEF's callbacks set these while the main thread spins on them. paintedAt is written before
  // painted is stored, so a reader that sees painted true reads a finished paintedAt.
  std::atomic<bool> painted{false}, closed{false};
  Clock::time_point paintedAt;
  CefRefPtr<CefBrowser> browser;

 private:
  IMPLEMENT_REFCOUNTING(FirstFrameClient);
};

double OursFirstFrameMs(const std::string& url, const std::string& folder) {
  CefRefPtr<FirstFrameClient> client = new FirstFrameClient();
  // Timing starts before the request context is created, matching the bare view, whose clock
  // starts before its data manager.
  Clock::time_point start = Clock::now();
  CefRequestContextSettings settings;
  settings.cache_path = folder;
  CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(settings, nullptr);
  CefWindowInfo info;
  info.width = 1280;
  info.height = 800;
  CefBrowserHost::CreateBrowser(info, client.get(), url, CefBrowserSettings(), context);
  SpinUntil([&] { return client->painted.load(); });
  double ms = Ms(client->paintedAt - start);
  // Closes the browser forcibly, then waits for OnBeforeClose so no browser from this round is
  // alive when the next one starts.
  client->browser->GetHost()->CloseBrowser(true);
  SpinUntil([&] { return client->closed.load(); });
  return ms;
}

// The host window of the bridge figures.
std::atomic<int> g_received{0};
// Counts each WM_OPEN_SYSTEM_BROWSER that reaches the host window; the bridge figures wait on this
// count.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_OPEN_SYSTEM_BROWSER) {
    ++g_received;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Returns the VmRSS value in kB, skipping the 6-character label; atol stops at " kB". Returns 0 if
// the line is missing.
long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void PrintMemory() {
  long total = RssKb(getpid());
  std::printf("memory: this process (browser process) %ld MiB\n", total / 1024);
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name sits in parentheses and may contain ')', so the last ')' marks its end. The
    // state and parent pid follow it.
    size_t open = line.find('('), close = line.rfind(')');
    int parent = 0;
    char state = 0;
    if (open == std::string::npos ||
        std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2)
      continue;
    std::string name = line.substr(open + 1, close - open - 1);
    if (parent != getpid() || name.rfind("WebKit", 0) != 0) continue;  // not the page server
    long rss = RssKb(pid);
    total += rss;
    std::printf("memory: %s %ld MiB\n", name.c_str(), rss / 1024);
  }
  if (proc) closedir(proc);
  std::printf("memory: one open browser in all, %ld MiB\n", total / 1024);
}

}  // namespace

int main() {
  CefSettings settings;
  // CEF runs its own UI thread, which leaves the main thread free to spin and to post TID_UI
  // tasks.
  settings.multi_threaded_message_loop = 1;
  CefRefPtr<SimpleApp> app = new SimpleApp();
  if (!CefInitialize(CefMainArgs(), settings, app.get(), nullptr)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  testsupport::LocalFileServer server(BENCH_PAGES_DIR);
  testsupport::TempFolder folders("browser bench ");
  std::string url = server.Url("book.html");

  // First frames: a fresh data folder for every view, so no run starts warm.
  const int kRounds = 7;
  std::vector<double> ours, bare;
  // These warm-up views are discarded, so one-time start-up costs fall on neither side's measured
  // rounds.
  OursFirstFrameMs(url, folders.posix() + "/warm-ours");
  BareViewFirstFrameMs(url, folders.posix() + "/warm-bare");
  for (int round = 0; round < kRounds; ++round) {
    std::string tag = std::to_string(round);
    // Even rounds run ours first and odd rounds bare first, so across 7 rounds ours goes first 4
    // times.
    if (round % 2 == 0) {
      ours.push_back(OursFirstFrameMs(url, folders.posix() + "/ours" + tag));
      bare.push_back(BareViewFirstFrameMs(url, folders.posix() + "/bare" + tag));
    } else {
      bare.push_back(BareViewFirstFrameMs(url, folders.posix() + "/bare" + tag));
      ours.push_back(OursFirstFrameMs(url, folders.posix() + "/ours" + tag));
    }
  }
  double oursMedian = Percentile(ours, 0.5), bareMedian = Percentile(bare, 0.5);
  // The ratio is ours over bare. For example, 110 ms against 100 ms gives 1.100, exactly at the
  // target.
  std::printf(
      "first frame: ours median %.1f ms (best %.1f), bare WebKitWebView median %.1f ms (best "
      "%.1f), "
      "ratio %.3f (target within 1.1)\n",
      oursMedian, *std::min_element(ours.begin(), ours.end()), bareMedian,
      *std::min_element(bare.begin(), bare.end()), oursMedian / bareMedian);

  // Bridge round trips through a host window, as the client's windows get them.
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = HostProc;
  windowClass.lpszClassName = u"BenchHost";
  RegisterClassExW(&windowClass);
  HWND host = CreateWindowExW(0, u"BenchHost", u"BookBrowser", WS_POPUP | WS_VISIBLE, 0, 0, 1280,
                              800, nullptr, nullptr, nullptr, nullptr);
  CefRefPtr<SimpleHandler> handler = new SimpleHandler();
  // The handler delivers bridge calls to this window, where HostProc counts them.
  handler->hostWindow = host;
  CefWindowInfo info;
  // The browser becomes the host's child window, which is how it is found below.
  info.SetAsChild(host, RECT{0, 0, 1280, 800});
  CefRequestContextSettings contextSettings;
  contextSettings.cache_path = folders.posix() + "/bridge";
  CefBrowserHost::CreateBrowser(info, handler.get(), url, CefBrowserSettings(),
                                CefRequestContext::CreateContext(contextSettings, nullptr));
  SpinUntil([&] { return GetWindow(host, GW_CHILD) != nullptr; });
  HWND child = GetWindow(host, GW_CHILD);
  // The page's title is read from the child window's text, so this waits until the page has
  // painted.
  SpinUntil([&] {
    WCHAR title[32] = {};
    GetWindowTextW(child, title, 32);
    return std::u16string(title) == u"painted";
  });
  // The handler's list belongs to the UI thread.
  CefRefPtr<CefBrowser> browser;
  std::atomic<bool> fetched{false};
  // Posts the read to the UI thread and spins until that task has copied the browser out.
  CefPostTask(TID_UI, CefCreateClosureTask([&] {
                browser = handler->browserList.front();
                fetched = true;
              }));
  SpinUntil([&] { return fetched.load(); });
  std::vector<double> trips;
  // 1100 calls, of which the first 100 are warm-up and left out, giving 1000 timed trips.
  for (int i = 0; i < 1100; ++i) {
    // Each trip waits until the count rises past its own snapshot, so it ends on its own arrival.
    int before = g_received;
    Clock::time_point start = Clock::now();
    browser->GetMainFrame()->ExecuteJavaScript("callLocalBrowser('http://127.0.0.1/x');", "", 1);
    SpinUntil([&] { return g_received > before; });
    if (i >= 100) trips.push_back(Ms(Clock::now() - start));
  }
  std::printf(
      "bridge round trip (host runs a script that calls the bridge, until the host's handler has "
      "it), "
      "%zu calls: median %.3f ms, p99 %.3f ms (target under 1 ms)\n",
      trips.size(), Percentile(trips, 0.5), Percentile(trips, 0.99));
  // Resets the count so the check below counts only the in-page loop's 10000 calls.
  g_received = 0;
  // The page divides its loop time by 10000 and multiplies by 1000 to get µs per call. For
  // example, 25 ms in total shows "calls:2.50".
  browser->GetMainFrame()->ExecuteJavaScript(
      "var t0 = performance.now(); for (var i = 0; i < 10000; ++i) callLocalBrowser('x'); "
      "document.title = 'calls:' + ((performance.now() - t0) / 10000 * 1000).toFixed(2);",
      "", 1);
  WCHAR title[64] = {};
  SpinUntil([&] {
    GetWindowTextW(child, title, 64);
    // Waits for both the title and every one of the 10000 calls, so no call is still in flight
    // when the time is printed.
    return g_received == 10000 && std::u16string(title).rfind(u"calls:", 0) == 0;
  });
  std::printf(
      "bridge call inside the page (synchronous, returns at once): %s us each; 10000 calls all "
      "arrived\n",
      winapi::ToUtf8(std::u16string(title).substr(6)).c_str());

  PrintMemory();
  // Releases the browser reference before CefShutdown, so none outlives CEF.
  browser = nullptr;
  DestroyWindow(host);
  CefShutdown();
  return 0;
}
