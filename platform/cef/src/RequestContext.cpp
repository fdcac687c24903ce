/*
 * Builds each request context's WebKitWebContext lazily on the UI thread. A context with a cache
 * folder gets a website data manager stored below that folder, and one without gets an in-memory
 * manager. A context made to share another reuses the other's WebKit context with an extra
 * reference. Every live context sits in a mutex-guarded set, so ReleaseAll can drop all WebKit
 * objects at the end; after that a context never builds them again. The handler hears
 * OnRequestContextInitialized once the WebKit context exists and may supply the cookie manager,
 * which is then bound to WebKit's cookie storage.
 */
#include "RequestContext.h"

#include <webkit2/webkit2.h>

#include <mutex>
#include <set>

#include "BrowserProcess.h"
#include "CommandLine.h"
#include "CookieManager.h"
#include "Layer.h"
#include "UiThread.h"

namespace cef_layer {
namespace {

// Guards g_live, since contexts are made and destroyed on any thread.
std::mutex g_liveMutex;
// Raw pointers to every context constructed and not yet destroyed; nothing here holds a reference.
std::set<RequestContextImpl*> g_live;

// Every web process of a context loads the render side's module, and learns
// the browser process's command line for its own.
void InitializeWebExtensions(WebKitWebContext* context, gpointer) {
  // Connected to the "initialize-web-extensions" signal right after the WebKit context is made,
  // before any web process of it starts.
  webkit_web_context_set_web_extensions_directory(context, Layer().webExtensionDir.c_str());
  std::vector<CefString> argv;
  CefCommandLine::GetGlobalCommandLine()->GetArgv(argv);
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  // Each argument becomes one string of the "as" array, in argv order.
  for (const CefString& arg : argv) g_variant_builder_add(&builder, "s", arg.ToString().c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context,
                                                                 g_variant_builder_end(&builder));
}

}  // namespace

RequestContextImpl::RequestContextImpl(const CefRequestContextSettings& settings,
                                       CefRefPtr<CefRequestContextHandler> handler, bool global,
                                       CefRefPtr<RequestContextImpl> sharedWith)
    : settings_(settings), handler_(handler), global_(global), sharedWith_(sharedWith) {
  // A sharing context takes the other's folder and cache path, so its GetCachePath and Folder
  // report the other's storage.
  folder_ = sharedWith ? sharedWith->Folder() : FolderPath(settings.cache_path);
  if (sharedWith) settings_.cache_path = sharedWith->GetCachePath();
  std::lock_guard<std::mutex> lock(g_liveMutex);
  // Registered last, once every field is set, so ReleaseAll never sees a half-built context.
  g_live.insert(this);
}

RequestContextImpl::~RequestContextImpl() {
  {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    // Removed before anything else so ReleaseAll cannot pick up a context whose count has already
    // reached zero.
    g_live.erase(this);
  }
  // GTK and WebKit objects are only touched on the UI thread, so the unbinding and unref are
  // posted there. The pointer and cookie manager are copied into the task because this object is
  // gone when the task runs. If the thread has stopped, the post is refused and nothing is freed.
  if (webContext_ && !released_) {
    WebKitWebContext* context = webContext_;
    CefRefPtr<CookieManagerImpl> cookies = cookieManager_;
    PostToUi([context, cookies] {
      if (cookies) cookies->Unbind();
      g_object_unref(context);
    });
  }
}

CefRefPtr<RequestContextImpl> RequestContextImpl::Create(
    const CefRequestContextSettings& settings, CefRefPtr<CefRequestContextHandler> handler,
    bool global) {
  CefRefPtr<RequestContextImpl> context =
      new RequestContextImpl(settings, handler, global, nullptr);
  // The global context's WebKit objects (and its network process) wait
  // for a browser that uses it; a program may never need them.
  if (!global) RunOnUiOrPost(context);
  return context;
}

void RequestContextImpl::RunOnUiOrPost(CefRefPtr<RequestContextImpl> context) {
  if (OnUiThread())
    context->WebContext();
  else
    PostToUi([context] { context->WebContext(); });
}

void RequestContextImpl::ReleaseAll() {
  std::vector<CefRefPtr<RequestContextImpl>> contexts;
  {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    for (RequestContextImpl* context : g_live) {
      // One that is being destroyed has already given up its objects.
      if (context->HasAtLeastOneRef()) contexts.emplace_back(context);
    }
  }
  // The references taken above are dropped when contexts goes out of scope, outside the lock. That
  // matters because a last release runs the destructor, which locks g_liveMutex itself.
  for (auto& context : contexts) context->ReleaseWebKitObjects();
}

void RequestContextImpl::ReleaseWebKitObjects() {
  // Set first, so WebContext never builds again and the destructor does not unref a second time.
  released_ = true;
  if (cookieManager_) cookieManager_->Unbind();
  if (webContext_) g_object_unref(webContext_);
  webContext_ = nullptr;
}

WebKitWebContext* RequestContextImpl::WebContext() {
  // Once released, this keeps returning null instead of rebuilding.
  if (webContext_ || released_) return webContext_;
  if (sharedWith_) {
    WebKitWebContext* shared = sharedWith_->WebContext();
    // Null when the other context has already been released. Otherwise both contexts share one
    // WebKitWebContext, each holding its own reference.
    webContext_ = shared ? WEBKIT_WEB_CONTEXT(g_object_ref(shared)) : nullptr;
    // A sharing context skips SetUp, so its cookieManager_ stays null.
    if (handler_) handler_->OnRequestContextInitialized(this);
    return webContext_;
  }
  WebKitWebsiteDataManager* data;
  if (folder_.empty()) {
    // An empty folder means nothing is written to disk.
    data = webkit_website_data_manager_new_ephemeral();
  } else {
    MakeFolders(folder_);
    data = webkit_website_data_manager_new("base-data-directory", folder_.c_str(),
                                           "base-cache-directory", folder_.c_str(), nullptr);
  }
  webContext_ = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  // The web context now holds the manager through its property, so the local reference is dropped.
  g_object_unref(data);
  g_signal_connect(webContext_, "initialize-web-extensions", G_CALLBACK(InitializeWebExtensions),
                   nullptr);
  SetUp();
  return webContext_;
}

void RequestContextImpl::SetUp() {
  CefRefPtr<CookieManagerImpl> cookies;
  if (handler_) {
    // The handler hears of the context before it is asked for a cookie manager.
    handler_->OnRequestContextInitialized(this);
    CefRefPtr<CefCookieManager> given = handler_->GetCookieManager();
    // Only a cookie manager of this layer's class is accepted; a null or any other kind falls
    // through to a new one made for the cache path.
    cookies = dynamic_cast<CookieManagerImpl*>(given.get());
  }
  if (!cookies) cookies = new CookieManagerImpl(settings_.cache_path);
  // The cookie manager's own folder wins; otherwise cookies go into the context's folder, which is
  // empty for an in-memory context.
  std::string folder = cookies->Folder().empty() ? folder_ : cookies->Folder();
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(webContext_);
  cookies->Bind(webkit_website_data_manager_get_cookie_manager(data), folder);
  cookieManager_ = cookies;
}

bool RequestContextImpl::IsSame(CefRefPtr<CefRequestContext> other) { return other.get() == this; }

bool RequestContextImpl::IsSharingWith(CefRefPtr<CefRequestContext> other) {
  auto* that = dynamic_cast<RequestContextImpl*>(other.get());
  if (!that) return false;
  // The root is one step up: the context shared with, or the context itself. For example, if B and
  // C were both made from A, each has root A, so B and C share, and A shares with B.
  const RequestContextImpl* mine = sharedWith_ ? sharedWith_.get() : this;
  const RequestContextImpl* theirs = that->sharedWith_ ? that->sharedWith_.get() : that;
  return mine == theirs;
}

CefRefPtr<CefCookieManager> RequestContextImpl::GetDefaultCookieManager(
    CefRefPtr<CefCompletionCallback> callback) {
  CefRefPtr<CefCookieManager> manager;
  // Runs on the UI thread and waits, building the WebKit context first if needed, as it is for the
  // global context.
  RunOnUi([&] {
    WebContext();
    manager = cookieManager_.get();
  });
  // Posted after the result is known, so the callback fires later on the UI thread, never within
  // this call.
  if (callback) PostToUi([callback] { callback->OnComplete(); });
  return manager;
}

}  // namespace cef_layer

namespace cef_layer {

CefRefPtr<CefRequestContext> GlobalRequestContext() {
  // Null before the UI thread starts and after it stops.
  return UiThreadRunning() ? Layer().globalContext : nullptr;
}

CefRefPtr<CefRequestContext> CreateRequestContext(const CefRequestContextSettings& settings,
                                                  CefRefPtr<CefRequestContextHandler> handler) {
  if (!UiThreadRunning()) return nullptr;
  return RequestContextImpl::Create(settings, handler, false).get();
}

CefRefPtr<CefRequestContext> ShareRequestContext(CefRefPtr<CefRequestContext> other,
                                                 CefRefPtr<CefRequestContextHandler> handler) {
  auto* shared = dynamic_cast<RequestContextImpl*>(other.get());
  // Also null when other is not one of this layer's contexts.
  if (!UiThreadRunning() || !shared) return nullptr;
  CefRefPtr<RequestContextImpl> context =
      new RequestContextImpl(CefRequestContextSettings(), handler, false, shared);
  RequestContextImpl::RunOnUiOrPost(context);
  return context.get();
}

}  // namespace cef_layer
