/*
 * Implements the shared test helpers. A HostWindow puts its own pointer in its window's user data,
 * so the one window procedure can append client-range and mouse messages to that host's received
 * list; those messages arrive only while PumpUntil runs. RecordingHandler's counters are what
 * PumpUntil predicates usually wait on, and RunAndReadTitle polls the browser child's window text.
 */
#include "BrowserTestSupport.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "SimpleContextHandler.h"
#include "include/cef_app.h"
#include "include/cef_request_context.h"

namespace browsertest {
namespace {

// Messages whose wParam and lParam are read as text pointers.
bool IsTextMessage(UINT message) {
  return message == 2034 || message == 2036 || message == 2054 || message == 2058;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null during CreateWindowExW and after the destructor, so messages at those times go unrecorded
  // to DefWindowProcW.
  auto* host = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  bool clientMessage = message >= 2025 && message <= 2058;
  bool mouse = message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
  if (host && (clientMessage || mouse)) {
    Received item{message, wParam, lParam, u"", u""};
    if (IsTextMessage(message)) {
      // Nonzero parameters are copied as null-terminated UTF-16 strings into the record.
      if (wParam) item.text0 = reinterpret_cast<const char16_t*>(wParam);
      if (lParam) item.text1 = reinterpret_cast<const char16_t*>(lParam);
    }
    host->received.push_back(item);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace


bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  auto limit = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    // The deadline is checked only between rounds, so a predicate that turns true late still
    // yields true.
    if (std::chrono::steady_clock::now() > limit) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Waits at most 5 ms or until input arrives, so the loop does not spin.
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

HostWindow::HostWindow(const char16_t* title, RECT rect) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = HostProc;
    windowClass.lpszClassName = u"BrowserTestHost";
    RegisterClassExW(&windowClass);
    registered = true;
  }
  hwnd_ = CreateWindowExW(0, u"BrowserTestHost", title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr,
                          nullptr);
  // Stored only after creation; from here on HostProc records into this object.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HostWindow::~HostWindow() {
  // Tests may destroy the window themselves; clearing the user data first keeps destruction
  // messages out of this object.
  if (IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

size_t HostWindow::Count(UINT message) const {
  size_t count = 0;
  for (const Received& item : received) count += item.message == message;
  return count;
}

std::u16string HostWindow::BrowserTitle() const {
  WCHAR text[4096] = {};
  // Empty when there is no child; longer texts are cut to 4095 characters.
  GetWindowTextW(BrowserWindow(), text, 4096);
  return text;
}

Pages::Pages() : server_(TEST_PAGES_DIR) {}

void CreateBrowserIn(HostWindow& host, CefRefPtr<CefClient> client, const std::string& url,
                     const std::string& cacheFolder) {
  RECT rect{};
  GetWindowRect(host.hwnd(), &rect);
  CefWindowInfo info;
  // Only the size of the host's screen rectangle is used: the child fills the host from its
  // top-left corner.
  info.SetAsChild(host.hwnd(), RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
  CefRefPtr<CefRequestContext> context;
  if (!cacheFolder.empty()) {
    CefRequestContextSettings settings;
    settings.cache_path = cacheFolder;
    context = CefRequestContext::CreateContext(settings, new SimpleContextHandler());
  }
  CefBrowserHost::CreateBrowser(info, client, url, CefBrowserSettings(), context);
}

std::u16string RunAndReadTitle(HostWindow& host, CefRefPtr<CefBrowser> browser,
                               const std::string& script, const std::u16string& prefix) {
  browser->GetMainFrame()->ExecuteJavaScript(script, "", 1);
  std::u16string title;
  PumpUntil([&] {
    title = host.BrowserTitle();
    // A starts-with test; on timeout the last title read is returned, whether or not it has the
    // prefix.
    return title.rfind(prefix, 0) == 0;
  });
  return title;
}

void RecordingHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  SimpleHandler::OnAfterCreated(browser);
  // The mutex guards browser_, which Browser() may read from another thread.
  std::lock_guard<std::mutex> lock(mutex_);
  browser_ = browser;
  ++created;
}

void RecordingHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  SimpleHandler::OnBeforeClose(browser);
  ++closed;
}

void RecordingHandler::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) { ++loadsEnded; }

void RecordingHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode,
                                   const CefString&, const CefString&) {
  lastError = errorCode;
  ++loadErrors;
}

void RecordingHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                           CefRefPtr<CefContextMenuParams> params,
                                           CefRefPtr<CefMenuModel> model) {
  SimpleHandler::OnBeforeContextMenu(browser, frame, params, model);
  menuItemsLeft = model->GetCount();
  ++menus;
}

CefRefPtr<CefBrowser> RecordingHandler::Browser() {
  std::lock_guard<std::mutex> lock(mutex_);
  return browser_;
}

int WebKitChildCount() {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    if (std::atoi(entry->d_name) <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // A stat line reads 'pid (name) state ppid …'; the last ')' is used because a name may contain
    // one. E.g. '812 (WebKitWebProces) S 700 …' counts when getpid() is 700.
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int parent = 0;
    char state = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    // Zombies are skipped, so children that exited but are not yet reaped do not count.
    if (parent == getpid() && state != 'Z' && line.compare(open + 1, 6, "WebKit") == 0) ++count;
  }
  closedir(proc);
  return count;
}

}  // namespace browsertest
