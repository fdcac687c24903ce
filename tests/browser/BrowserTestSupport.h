// Shared pieces of the browser tests: the layer started once per test
// program with the client's application object, a host window that records
// what the bridge and the mouse hook send it, a message pump with a
// deadline, and the test pages on a local server.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HangGuard.h"
#include "LocalFileServer.h"
#include "SimpleHandler.h"
#include "include/cef_browser.h"

namespace browsertest {

// Runs the calling thread's messages until done() holds; false when it did
// not within the deadline (a hang guard, not a measurement).
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = testsupport::kHangGuard);

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::u16string text0, text1;  // copies of the texts of text messages
};

// A top-level window of the test thread that records the client messages
// and the forwarded mouse messages it gets.
class HostWindow {
 public:
  explicit HostWindow(const char16_t* title = u"host", RECT rect = {0, 0, 800, 600});
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  std::vector<Received> received;
  size_t Count(UINT message) const;
  // The browser's child window, once the layer made it.
  HWND BrowserWindow() const { return GetWindow(hwnd_, GW_CHILD); }
  std::u16string BrowserTitle() const;

 private:
  HWND hwnd_ = nullptr;
};

// The test pages (tests/browser/pages) on a local HTTP server.
class Pages {
 public:
  Pages();
  std::string Url(const std::string& name) const { return server_.Url(name); }

 private:
  testsupport::LocalFileServer server_;
};

// The client's handler, also counting what happens to its browsers (the
// handler's own behaviour is unchanged).
class RecordingHandler : public SimpleHandler {
 public:
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override;

  CefRefPtr<CefBrowser> Browser();  // the newest browser
  std::atomic<int> created{0}, closed{0}, loadsEnded{0}, loadErrors{0}, menus{0};
  std::atomic<int> menuItemsLeft{-1};
  std::atomic<int> lastError{0};

 private:
  std::mutex mutex_;
  CefRefPtr<CefBrowser> browser_;
};

// Creates a browser as a host window does: a child over the host's whole
// area, with the given client, in a request context of its own whose cache
// folder is cacheFolder (empty: the global context).
void CreateBrowserIn(HostWindow& host, CefRefPtr<CefClient> client, const std::string& url,
                     const std::string& cacheFolder = std::string());

// Runs a script in the browser's main frame and waits until the browser's
// window text (set from the page title) starts with prefix; returns it.
std::u16string RunAndReadTitle(HostWindow& host, CefRefPtr<CefBrowser> browser,
                               const std::string& script, const std::u16string& prefix);

// Processes of WebKit that are children of this process.
int WebKitChildCount();

}  // namespace browsertest
