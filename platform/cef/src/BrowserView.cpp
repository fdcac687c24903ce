// A browser's view signals, turned into the client's callbacks on the UI
// thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "Browser.h"
#include "ContextMenu.h"
#include "UserMessages.h"

namespace cef_layer {

// Static handlers for WebKitWebView signals. Each one gets the BrowserImpl as its user data and
// turns the signal into calls on the client's handlers.
struct ViewSignals {
  // The data is the raw BrowserImpl pointer that ConnectViewSignals passed in. No reference is
  // taken, so the browser must outlive the view's signal connections.
  static BrowserImpl* Of(gpointer data) { return static_cast<BrowserImpl*>(data); }

  // Display and Load return null when the browser has no client or the client gives no handler.
  // Every caller checks the result before using it.
  static CefRefPtr<CefDisplayHandler> Display(BrowserImpl* browser) {
    return browser->client_ ? browser->client_->GetDisplayHandler() : nullptr;
  }
  static CefRefPtr<CefLoadHandler> Load(BrowserImpl* browser) {
    return browser->client_ ? browser->client_->GetLoadHandler() : nullptr;
  }

  // A null title reaches the client as an empty string.
  static void TitleChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    const char* title = webkit_web_view_get_title(view);
    if (auto handler = Display(Of(data))) handler->OnTitleChange(Of(data), title ? title : "");
  }

  static void UriChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    BrowserImpl* browser = Of(data);
    const char* uri = webkit_web_view_get_uri(view);
    {
      // urlMutex_ guards url_, which the context menu reads back through browser->Url(). The lock
      // ends before the handler runs, so the client is never called with it held.
      std::lock_guard<std::mutex> lock(browser->urlMutex_);
      browser->url_ = uri ? uri : "";
    }
    if (auto handler = Display(browser))
      handler->OnAddressChange(browser, browser->GetMainFrame(), uri ? uri : "");
  }

  // The progress is WebKit's estimate, passed through unchanged.
  static void ProgressChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    if (auto handler = Display(Of(data)))
      handler->OnLoadingProgressChange(Of(data), webkit_web_view_get_estimated_load_progress(view));
  }

  // Caches the back and forward state. LoadChanged refreshes it before every load event, so
  // OnLoadingStateChange always reports current values.
  static void UpdateHistory(BrowserImpl* browser, WebKitWebView* view) {
    browser->canGoBack_ = webkit_web_view_can_go_back(view);
    browser->canGoForward_ = webkit_web_view_can_go_forward(view);
  }

  // STARTED sends OnLoadingStateChange(true) and then OnLoadStart. COMMITTED only sets
  // hasDocument_. FINISHED sends OnLoadEnd and then OnLoadingStateChange(false). Other events,
  // such as redirects, change only the cached history. loading_ is kept up to date even when there
  // is no handler.
  static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    BrowserImpl* browser = Of(data);
    CefRefPtr<CefLoadHandler> handler = Load(browser);
    UpdateHistory(browser, view);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        browser->loading_ = true;
        if (handler) {
          handler->OnLoadingStateChange(browser, true, browser->canGoBack_, browser->canGoForward_);
          // Every load start is reported as TT_EXPLICIT, whatever started it.
          handler->OnLoadStart(browser, browser->GetMainFrame(), TT_EXPLICIT);
        }
        break;
      case WEBKIT_LOAD_COMMITTED:
        browser->hasDocument_ = true;
        break;
      case WEBKIT_LOAD_FINISHED: {
        browser->loading_ = false;
        if (!handler) break;
        // The status stays 0 when the view has no main resource or that resource has no response
        // yet.
        int status = 0;
        if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
          if (WebKitURIResponse* response = webkit_web_resource_get_response(resource))
            status = static_cast<int>(webkit_uri_response_get_status_code(response));
        }
        handler->OnLoadEnd(browser, browser->GetMainFrame(), status);
        handler->OnLoadingStateChange(browser, false, browser->canGoBack_, browser->canGoForward_);
        break;
      }
      default:
        break;
    }
  }

  // Maps a GError to a cef error code. Three network codes have their own entries. Any policy or
  // plugin error becomes ERR_ABORTED, and any resolver error becomes ERR_NAME_NOT_RESOLVED.
  // Refused and timed-out connections come from GIO. Everything else, including other network
  // codes, becomes ERR_FAILED.
  static cef_errorcode_t ErrorCode(GError* error) {
    if (error->domain == WEBKIT_NETWORK_ERROR) {
      if (error->code == WEBKIT_NETWORK_ERROR_CANCELLED) return ERR_ABORTED;
      if (error->code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST) return ERR_FILE_NOT_FOUND;
      if (error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) return ERR_UNKNOWN_URL_SCHEME;
    }
    if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR)
      return ERR_ABORTED;
    if (error->domain == G_RESOLVER_ERROR) return ERR_NAME_NOT_RESOLVED;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED))
      return ERR_CONNECTION_REFUSED;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return ERR_TIMED_OUT;
    return ERR_FAILED;
  }

  // WebKit goes on to show its own error page.
  static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                             gpointer data) {
    // The client's OnLoadError is only a notice, because the FALSE return lets WebKit's default
    // handling go on.
    if (auto handler = Load(Of(data)))
      handler->OnLoadError(Of(data), Of(data)->GetMainFrame(), ErrorCode(error), error->message,
                           uri);
    return FALSE;
  }

  // A page asked for a new window: the client may cancel it; else the
  // target replaces the page, since the layer opens no second window.
  static GtkWidget* Create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    // Only the handler's cancel result is used. The features, window info, client and settings it
    // may fill in are locals that are thrown away, and the target frame name is always passed
    // empty.
    BrowserImpl* browser = Of(data);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* target = request ? webkit_uri_request_get_uri(request) : nullptr;
    std::string url = target ? target : "";
    CefRefPtr<CefLifeSpanHandler> handler =
        browser->client_ ? browser->client_->GetLifeSpanHandler() : nullptr;
    bool cancelled = false;
    if (handler) {
      CefPopupFeatures features;
      CefWindowInfo windowInfo;
      CefRefPtr<CefClient> client = browser->client_;
      CefBrowserSettings settings;
      bool noJavascriptAccess = false;
      bool gesture = webkit_navigation_action_is_user_gesture(action);
      cancelled = handler->OnBeforePopup(browser, browser->GetMainFrame(), url, CefString(),
                                         WOD_NEW_FOREGROUND_TAB, gesture, features, windowInfo,
                                         client, settings, &noJavascriptAccess);
    }
    // An empty target URL leaves the page as it is. Returning nullptr tells WebKit that no new
    // view was made.
    if (!cancelled && !url.empty()) webkit_web_view_load_uri(view, url.c_str());
    return nullptr;
  }

  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent* event,
                              WebKitHitTestResult* hit, gpointer data) {
    BrowserImpl* browser = Of(data);
    double x = 0, y = 0;
    // With no event the menu is placed at 0,0. Otherwise the coordinates are truncated to int.
    if (event) gdk_event_get_coords(event, &x, &y);
    // A TRUE result keeps WebKit from showing its own menu.
    return RunContextMenuHandler(browser, browser->client_, menu, hit, static_cast<int>(x),
                                 static_cast<int>(y), browser->Url());
  }

  static gboolean UserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    BrowserImpl* browser = Of(data);
    if (browser->client_)
      browser->client_->OnProcessMessageReceived(browser, PID_RENDERER, FromUserMessage(message));
    // The message is always marked as handled, even when there is no client to receive it.
    return TRUE;
  }
};

// Connects all eight handlers with the bare browser pointer and no destroy notify. The browser
// must therefore stay alive while the view can still emit these signals.
void ConnectViewSignals(BrowserImpl* browser, WebKitWebView* view) {
  g_signal_connect(view, "notify::title", G_CALLBACK(ViewSignals::TitleChanged), browser);
  g_signal_connect(view, "notify::uri", G_CALLBACK(ViewSignals::UriChanged), browser);
  g_signal_connect(view, "notify::estimated-load-progress",
                   G_CALLBACK(ViewSignals::ProgressChanged), browser);
  g_signal_connect(view, "load-changed", G_CALLBACK(ViewSignals::LoadChanged), browser);
  g_signal_connect(view, "load-failed", G_CALLBACK(ViewSignals::LoadFailed), browser);
  g_signal_connect(view, "create", G_CALLBACK(ViewSignals::Create), browser);
  g_signal_connect(view, "context-menu", G_CALLBACK(ViewSignals::ContextMenu), browser);
  g_signal_connect(view, "user-message-received", G_CALLBACK(ViewSignals::UserMessage), browser);
}

}  // namespace cef_layer
