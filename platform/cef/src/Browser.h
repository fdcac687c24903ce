// A browser of the browser process: a WebKitWebView on the UI thread, shown
// in a GtkPlug embedded in its child window's display window, or offscreen.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "RequestContext.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace cef_layer {

class BrowserImpl;

// The browser process's main frame of a browser.
CefRefPtr<CefFrame> MakeMainFrame(BrowserImpl* browser);

class BrowserImpl : public CefBrowser, public CefBrowserHost {
 public:
  BrowserImpl(CefRefPtr<CefClient> client, CefRefPtr<RequestContextImpl> context,
              const CefBrowserSettings& settings);

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override { return canGoBack_; }
  void GoBack() override;
  bool CanGoForward() override { return canGoForward_; }
  void GoForward() override;
  bool IsLoading() override { return loading_; }
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return false; }
  bool HasDocument() override { return hasDocument_; }
  CefRefPtr<CefFrame> GetMainFrame() override { return MakeMainFrame(this); }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return MakeMainFrame(this); }
  bool SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  bool TryCloseBrowser() override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override { return window_; }
  CefWindowHandle GetOpenerWindowHandle() override { return nullptr; }
  // Null once the browser has closed.
  CefRefPtr<CefClient> GetClient() override;
  CefRefPtr<CefRequestContext> GetRequestContext() override;
  double GetZoomLevel() override { return zoomLevel_; }
  void SetZoomLevel(double zoomLevel) override;
  void WasResized() override;
  void WasHidden(bool hidden) override;
  void Invalidate() override {}

  // Caller's thread: the child window (when there is a parent) and the
  // view's creation on the UI thread.
  void Start(const CefWindowInfo& info, const CefString& url);
  // UI thread, after the view exists.
  bool Created() const { return created_; }

  // From the child window's procedure (its own thread).
  void ChildResized(int width, int height);
  void ChildDestroyed();

  // UI thread.
  WebKitWebView* View() const { return view_; }
  void LoadUrl(const std::string& url);
  void RunScript(const std::string& code, const std::string& scriptUrl);
  void LoadHtml(const std::string& html, const std::string& baseUrl);
  void DestroyView();
  std::string Url() const;

 private:
  ~BrowserImpl() override = default;
  void CreateView(unsigned long socket, int width, int height, const std::string& url);
  void ConnectSignals();
  template <typename Work>
  void OnUi(Work work);

  // View signal handlers (UI thread).
  friend struct ViewSignals;

  // Written on the UI thread; other threads read them under ownedMutex_.
  std::mutex ownedMutex_;
  CefRefPtr<CefClient> client_;
  CefRefPtr<RequestContextImpl> context_;
  CefBrowserSettings settings_;
  std::atomic<CefWindowHandle> window_{nullptr};
  std::atomic<int> identifier_{0};
  std::atomic<bool> loading_{false}, canGoBack_{false}, canGoForward_{false}, hasDocument_{false};
  std::atomic<bool> created_{false};
  std::atomic<double> zoomLevel_{0.0};
  mutable std::mutex urlMutex_;
  std::string url_;

  // UI thread only.
  WebKitWebView* view_ = nullptr;
  GtkWidget* toplevel_ = nullptr;  // GtkPlug or GtkOffscreenWindow
  bool offscreen_ = false;
  bool closing_ = false;
  bool hasWindow_ = false;  // made with a parent (set before the view is)

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

// UI thread: closes every browser (OnBeforeClose for each).
void CloseAllBrowsers();

// The child window class of browsers (registered on first use).
HWND CreateBrowserWindow(const CefWindowInfo& info, BrowserImpl* browser);
// Messages the UI thread posts to a browser's child window.
void PostEmbed(HWND window, unsigned long nativeWindow);
void PostDestroyWindow(HWND window);

}  // namespace cef_layer
