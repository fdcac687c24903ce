// Request contexts over WebKitWebContext: each has its own website data
// manager (cache, storage, service workers, Cache Storage) and cookie
// storage, kept below its cache folder or in memory.
#pragma once

#include <string>

#include "include/cef_request_context.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;

namespace cef_layer {

class CookieManagerImpl;

class RequestContextImpl : public CefRequestContext {
 public:
  static CefRefPtr<RequestContextImpl> Create(const CefRequestContextSettings& settings,
                                              CefRefPtr<CefRequestContextHandler> handler,
                                              bool global);
  // Sets the context up on the UI thread (at once when called there).
  static void RunOnUiOrPost(CefRefPtr<RequestContextImpl> context);
  // On the UI thread, at the layer's end: lets every context's WebKit
  // objects go.
  static void ReleaseAll();

  ~RequestContextImpl() override;

  bool IsSame(CefRefPtr<CefRequestContext> other) override;
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override;
  bool IsGlobal() override { return global_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }
  CefString GetCachePath() override { return settings_.cache_path; }
  CefRefPtr<CefCookieManager> GetDefaultCookieManager(
      CefRefPtr<CefCompletionCallback> callback) override;

  // UI thread: the WebKit context, made on first use.
  WebKitWebContext* WebContext();
  // The folder everything is kept in (POSIX form), empty when in memory.
  const std::string& Folder() const { return folder_; }

 private:
  RequestContextImpl(const CefRequestContextSettings& settings,
                     CefRefPtr<CefRequestContextHandler> handler, bool global,
                     CefRefPtr<RequestContextImpl> sharedWith);
  void SetUp();
  void ReleaseWebKitObjects();

  CefRequestContextSettings settings_;
  CefRefPtr<CefRequestContextHandler> handler_;
  bool global_;
  std::string folder_;
  // A context made to share another's storage keeps that one alive.
  CefRefPtr<RequestContextImpl> sharedWith_;
  CefRefPtr<CookieManagerImpl> cookieManager_;
  WebKitWebContext* webContext_ = nullptr;
  bool released_ = false;

  friend CefRefPtr<CefRequestContext> ShareRequestContext(
      CefRefPtr<CefRequestContext> other, CefRefPtr<CefRequestContextHandler> handler);
  IMPLEMENT_REFCOUNTING(RequestContextImpl);
};

}  // namespace cef_layer
