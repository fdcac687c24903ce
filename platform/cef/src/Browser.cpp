/*
 * Runs each browser as a WebKitWebView on the UI thread, inside a GtkPlug embedded in its child
 * window's display window, or in an offscreen window when there is no socket. Callers on any
 * thread use Start, CloseBrowser and the navigation methods, which post closures that hold a
 * reference to the browser and skip their work once the view is gone. CreateView builds the view,
 * adds the browser to the live list and reports OnAfterCreated. DestroyView undoes those steps,
 * reports OnBeforeClose and drops the client and request context. The closing_ and window_ fields
 * let a close, or the loss of the child window, that comes before the view stop the view from
 * being made.
 */
#include "Browser.h"

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <list>

#include "BrowserProcess.h"
#include "Layer.h"
#include "RequestContext.h"
#include "UiThread.h"
#include "UserMessages.h"
#include "winapi/presenter.h"

namespace cef_layer {

// CreateView connects the view's signals and starts the pointer watch; DestroyView stops the watch
// after disconnecting every handler that carries this browser.
void ConnectViewSignals(BrowserImpl* browser, WebKitWebView* view);
void WatchViewPointer(GtkWidget* toplevel, BrowserImpl* browser);
void UnwatchViewPointer(BrowserImpl* browser);

namespace {

// The browsers whose views exist, oldest first (UI thread).
std::list<CefRefPtr<BrowserImpl>>& LiveBrowsers() {
  // Allocated once and never deleted, so the list is not destroyed at exit; each entry holds a
  // reference that keeps its browser alive until DestroyView removes it.
  static auto* browsers = new std::list<CefRefPtr<BrowserImpl>>;
  return *browsers;
}

void ApplySettings(WebKitSettings* webSettings, const CefBrowserSettings& settings) {
  // Every window a page asks for reaches the client's OnBeforePopup, as
  // with Chromium's content layer, which has no pop-up blocker.
  webkit_settings_set_javascript_can_open_windows_automatically(webSettings, TRUE);
  // Only an explicit state reaches WebKit: javascript set to STATE_DISABLED sets enable-javascript
  // to FALSE, while STATE_DEFAULT leaves WebKit's value.
  auto state = [&](cef_state_t value, const char* property) {
    if (value != STATE_DEFAULT)
      g_object_set(webSettings, property, value == STATE_ENABLED, nullptr);
  };
  state(settings.javascript, "enable-javascript");
  state(settings.image_loading, "auto-load-images");
  state(settings.local_storage, "enable-html5-local-storage");
  state(settings.databases, "enable-html5-database");
  state(settings.webgl, "enable-webgl");
  state(settings.javascript_access_clipboard, "javascript-can-access-clipboard");
  // Empty text and sizes of zero or less keep WebKit's defaults.
  if (!settings.default_encoding.empty())
    webkit_settings_set_default_charset(webSettings, settings.default_encoding.ToString().c_str());
  if (settings.default_font_size > 0)
    webkit_settings_set_default_font_size(webSettings,
                                          static_cast<guint32>(settings.default_font_size));
  if (!settings.standard_font_family.empty())
    webkit_settings_set_default_font_family(webSettings,
                                            settings.standard_font_family.ToString().c_str());
}

// The plug lost its embedder: the child window's end closes the browser.
gboolean KeepPlug(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

}  // namespace

// Only stores its arguments; the view comes later, from Start by way of the UI thread.
BrowserImpl::BrowserImpl(CefRefPtr<CefClient> client, CefRefPtr<RequestContextImpl> context,
                         const CefBrowserSettings& settings)
    : client_(client), context_(context), settings_(settings) {}

template <typename Work>
void BrowserImpl::OnUi(Work work) {
  // The closure holds a reference, so the browser outlives the queued work; the work is dropped
  // when the view is not made yet or is already destroyed.
  CefRefPtr<BrowserImpl> self = this;
  PostToUi([self, work] {
    if (self->view_) work(self->view_);
  });
}

void BrowserImpl::Start(const CefWindowInfo& info, const CefString& url) {
  unsigned long socket = 0;
  // Sizes of zero or less become 1, so the view never gets an empty size.
  int width = std::max(info.width, 1), height = std::max(info.height, 1);
  if (info.parent_window) {
    window_ = CreateBrowserWindow(info, this);
    hasWindow_ = true;
    // socket stays 0 when the layer runs offscreen, so CreateView picks an offscreen window even
    // for a browser with a parent.
    if (!Layer().offscreen) socket = winapi::NativeWindowOf(info.parent_window);
    RECT rect{};
    GetWindowRect(window_, &rect);
    // The child window's own rectangle replaces the requested size, again at least 1 by 1.
    width = std::max<int>(rect.right - rect.left, 1);
    height = std::max<int>(rect.bottom - rect.top, 1);
  }
  CefRefPtr<BrowserImpl> self = this;
  std::string address = url.ToString();
  PostToUi(
      [self, socket, width, height, address] { self->CreateView(socket, width, height, address); });
}

void BrowserImpl::CreateView(unsigned long socket, int width, int height, const std::string& url) {
  // The child window went before the view came: no view is made.
  if (closing_ || (hasWindow_ && !window_)) {
    closing_ = true;
    return;
  }
  WebKitWebContext* webContext = context_->WebContext();
  // Without a WebKit context no view is made and created_ stays false, which a waiting
  // CreateBrowser reports as null.
  if (!webContext) return;
  WebKitSettings* webSettings = webkit_settings_new();
  ApplySettings(webSettings, settings_);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "settings",
                                       webSettings, nullptr));
  // The view keeps its own reference to the settings; g_object_ref_sink turns the view's floating
  // reference into one this browser owns until DestroyView.
  g_object_unref(webSettings);
  g_object_ref_sink(view_);
  identifier_ = static_cast<int>(webkit_web_view_get_page_id(view_));
  offscreen_ = socket == 0;
  if (offscreen_) {
    toplevel_ = gtk_offscreen_window_new();
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  } else {
    // The plug embeds into the parent's display window whose id Start passed as socket.
    toplevel_ = gtk_plug_new(static_cast<Window>(socket));
    gtk_window_set_default_size(GTK_WINDOW(toplevel_), width, height);
    g_signal_connect(toplevel_, "delete-event", G_CALLBACK(KeepPlug), nullptr);
  }
  // Kept until the view closes, also when GTK destroys the window first
  // (its X window went with an embedder that closed).
  g_object_ref(toplevel_);
  gtk_container_add(GTK_CONTAINER(toplevel_), GTK_WIDGET(view_));
  ConnectViewSignals(this, view_);
  gtk_widget_show_all(toplevel_);
  // The view is its window's only widget: it has the keyboard whenever the
  // window has it.
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  WatchViewPointer(toplevel_, this);
  // The plug's id goes to the child window, which embeds it; nothing is sent when the child window
  // is already gone.
  if (!offscreen_ && window_) PostEmbed(window_, gtk_plug_get_id(GTK_PLUG(toplevel_)));
  // Set before the handler runs, so Created() is already true for a waiting CreateBrowser.
  created_ = true;
  LiveBrowsers().emplace_back(this);
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr)
    handler->OnAfterCreated(this);
  // The first address loads after OnAfterCreated, and not at all if the handler closed the view in
  // the meantime.
  if (!url.empty() && view_) webkit_web_view_load_uri(view_, url.c_str());
}

void BrowserImpl::DestroyView() {
  // Set before the view check, so a DestroyView that comes before CreateView still keeps the view
  // from being made.
  closing_ = true;
  if (!view_) return;
  // Keeps the browser alive through OnBeforeClose, since removing it from LiveBrowsers may drop
  // the last other reference.
  CefRefPtr<BrowserImpl> keep = this;
  // Every handler whose data is this browser is disconnected, so teardown raises no signals into
  // it.
  g_signal_handlers_disconnect_matched(view_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
  webkit_web_view_try_close(view_);
  UnwatchViewPointer(this);
  gtk_widget_destroy(toplevel_);
  // These unrefs balance the g_object_ref on the window and the g_object_ref_sink on the view in
  // CreateView.
  g_object_unref(toplevel_);
  g_object_unref(view_);
  view_ = nullptr;
  toplevel_ = nullptr;
  LiveBrowsers().remove(keep);
  if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr)
    handler->OnBeforeClose(this);
  // A closed browser lets its client and its request context go (a client
  // that keeps the browser would otherwise keep both, and the context's
  // WebKit processes, for good).
  std::lock_guard<std::mutex> lock(ownedMutex_);
  // Cleared under ownedMutex_ because GetClient and GetRequestContext read these from other
  // threads.
  client_ = nullptr;
  context_ = nullptr;
}

void CloseAllBrowsers() {
  // Iterates a copy, since each DestroyView removes its browser from LiveBrowsers.
  std::list<CefRefPtr<BrowserImpl>> browsers = LiveBrowsers();
  for (auto& browser : browsers) browser->DestroyView();
}

void BrowserImpl::ChildResized(int width, int height) {
  // An embedded view follows its plug, which the presenter sizes.
  OnUi([width, height, self = CefRefPtr<BrowserImpl>(this)](WebKitWebView* view) {
    // Only an offscreen view is sized here; a size of 0 by 300 becomes 1 by 300.
    if (self->offscreen_)
      gtk_widget_set_size_request(GTK_WIDGET(view), std::max(width, 1), std::max(height, 1));
  });
}

void BrowserImpl::ChildDestroyed() {
  // Cleared before posting, so a CreateView still in the queue sees hasWindow_ without window_ and
  // makes no view.
  window_ = nullptr;
  CefRefPtr<BrowserImpl> self = this;
  PostToUi([self] { self->DestroyView(); });
}

void BrowserImpl::CloseBrowser(bool force_close) {
  CefRefPtr<BrowserImpl> self = this;
  PostToUi([self, force_close] {
    // A browser that is already closing, or has no view yet, has nothing to close.
    if (self->closing_ || !self->view_) return;
    CefRefPtr<CefLifeSpanHandler> handler =
        self->client_ ? self->client_->GetLifeSpanHandler() : nullptr;
    HWND window = self->window_;
    // With force_close false and a window, no handler or a DoClose that returns false sends
    // WM_CLOSE to the top-level window; DoClose returning true, force_close, or no window goes on
    // below.
    if (!force_close && window && !(handler && handler->DoClose(self.get()))) {
      // As with a windowed browser: the top-level window closes, and the
      // browser with it.
      PostMessageW(GetAncestor(window, GA_ROOT), WM_CLOSE, 0, 0);
      return;
    }
    // A child window gets a posted destroy; a windowless browser drops its view at once.
    if (window)
      PostDestroyWindow(window);
    else
      self->DestroyView();
  });
}

bool BrowserImpl::TryCloseBrowser() {
  // Closing only starts here, so the result is always false: the browser is still open on return.
  CloseBrowser(false);
  return false;
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
  // The cast picks the CefBrowser base, whose address is the one callers hold.
  return that.get() == static_cast<CefBrowser*>(this);
}

CefRefPtr<CefRequestContext> BrowserImpl::GetRequestContext() {
  // Locked because DestroyView clears context_ on the UI thread; after the browser closes this
  // gives null.
  std::lock_guard<std::mutex> lock(ownedMutex_);
  return context_.get();
}

CefRefPtr<CefClient> BrowserImpl::GetClient() {
  std::lock_guard<std::mutex> lock(ownedMutex_);
  return client_;
}

void BrowserImpl::GoBack() {
  OnUi([](WebKitWebView* view) { webkit_web_view_go_back(view); });
}
void BrowserImpl::GoForward() {
  OnUi([](WebKitWebView* view) { webkit_web_view_go_forward(view); });
}
void BrowserImpl::Reload() {
  OnUi([](WebKitWebView* view) { webkit_web_view_reload(view); });
}
void BrowserImpl::ReloadIgnoreCache() {
  OnUi([](WebKitWebView* view) { webkit_web_view_reload_bypass_cache(view); });
}
void BrowserImpl::StopLoad() {
  OnUi([](WebKitWebView* view) { webkit_web_view_stop_loading(view); });
}

bool BrowserImpl::SendProcessMessage(CefProcessId target_process,
                                     CefRefPtr<CefProcessMessage> message) {
  // Only messages for the render side are sent; other targets and null messages give false.
  if (target_process != PID_RENDERER || !message) return false;
  // Copied now, so later changes by the caller don't reach the page; true comes back even if the
  // view closes before the copy is sent.
  CefRefPtr<CefProcessMessage> copy = message->Copy();
  OnUi([copy](WebKitWebView* view) {
    webkit_web_view_send_message_to_page(view, ToUserMessage(copy), nullptr, nullptr, nullptr);
  });
  return true;
}

void BrowserImpl::SetFocus(bool focus) {
  OnUi([focus](WebKitWebView* view) {
    if (focus) gtk_widget_grab_focus(GTK_WIDGET(view));
  });
}

void BrowserImpl::SetZoomLevel(double zoomLevel) {
  // Stored at once, so GetZoomLevel returns it before the UI thread applies it.
  zoomLevel_ = zoomLevel;
  // Chromium's zoom levels are steps of 20 percent.
  OnUi([zoomLevel](WebKitWebView* view) {
    // Level 1 gives a factor of 1.2, level -1 about 0.833, and level 0 gives 1.0.
    webkit_web_view_set_zoom_level(view, std::pow(1.2, zoomLevel));
  });
}

void BrowserImpl::WasResized() {
  // Only a browser with a child window has a rectangle to read; a windowless one ignores this.
  if (HWND window = window_) {
    RECT rect{};
    GetWindowRect(window, &rect);
    ChildResized(rect.right - rect.left, rect.bottom - rect.top);
  }
}

void BrowserImpl::WasHidden(bool hidden) {
  OnUi([hidden](WebKitWebView* view) { gtk_widget_set_visible(GTK_WIDGET(view), !hidden); });
}

void BrowserImpl::LoadUrl(const std::string& url) {
  // These three methods run on the UI thread directly and do nothing without a view.
  if (view_) webkit_web_view_load_uri(view_, url.c_str());
}

void BrowserImpl::LoadHtml(const std::string& html, const std::string& baseUrl) {
  if (view_)
    webkit_web_view_load_html(view_, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void BrowserImpl::RunScript(const std::string& code, const std::string& scriptUrl) {
  if (!view_) return;
  // The length is passed explicitly and there is no callback, so the script's result and
  // exceptions are not reported.
  webkit_web_view_evaluate_javascript(view_, code.c_str(), static_cast<gssize>(code.size()),
                                      nullptr, scriptUrl.empty() ? nullptr : scriptUrl.c_str(),
                                      nullptr, nullptr, nullptr);
}

std::string BrowserImpl::Url() const {
  // Returns a copy made under urlMutex_, since the address is written on the UI thread and read
  // from other threads.
  std::lock_guard<std::mutex> lock(urlMutex_);
  return url_;
}

}  // namespace cef_layer

namespace cef_layer {
namespace {

CefRefPtr<BrowserImpl> StartBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                    const CefString& url, const CefBrowserSettings& settings,
                                    CefRefPtr<CefRequestContext> request_context) {
  if (!UiThreadRunning()) return nullptr;
  auto* context = dynamic_cast<RequestContextImpl*>(request_context.get());
  // A null request context, or one that is not a RequestContextImpl, falls back to the layer's
  // global context.
  if (!context) context = dynamic_cast<RequestContextImpl*>(Layer().globalContext.get());
  CefRefPtr<BrowserImpl> browser = new BrowserImpl(client, context, settings);
  browser->Start(windowInfo, url);
  return browser;
}

}  // namespace

CefRefPtr<CefBrowser> CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                    const CefString& url, const CefBrowserSettings& settings,
                                    CefRefPtr<CefRequestContext> request_context, bool wait) {
  // Waiting on the UI thread itself is refused with null, since the queued creation could not run
  // while this call holds that thread.
  if (wait && OnUiThread()) return nullptr;
  CefRefPtr<BrowserImpl> browser = StartBrowser(windowInfo, client, url, settings, request_context);
  // Without wait the browser comes back at once, possibly before its view exists.
  if (!browser || !wait) return browser.get();
  // The view is made by work queued before this.
  RunOnUi([] {});
  // Null when CreateView made no view, for example because the context had no WebKit context or
  // the child window was gone first.
  return browser->Created() ? browser.get() : nullptr;
}

}  // namespace cef_layer
