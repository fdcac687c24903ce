// A request context: the storage a browser's pages use (HTTP cache, cookies,
// local storage, service workers, Cache Storage). A context with a cache
// path keeps all of it below that folder, its persistent cookies in
// "cookies.sqlite" there; one without keeps it in memory. Two contexts never
// share any of it.
#pragma once

#include "include/cef_base.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context_handler.h"

class CefRequestContext : public virtual CefBaseRefCounted {
 public:
  // The context of browsers created without one (CefSettings::cache_path).
  static CefRefPtr<CefRequestContext> GetGlobalContext();
  // Usable at once; the context is set up on the browser's UI thread, where
  // the handler's OnRequestContextInitialized and GetCookieManager run.
  // The cache path may be a Windows path on a mapped drive or a POSIX path.
  static CefRefPtr<CefRequestContext> CreateContext(const CefRequestContextSettings& settings,
                                                    CefRefPtr<CefRequestContextHandler> handler);
  // A context sharing other's storage, with its own handler.
  static CefRefPtr<CefRequestContext> CreateContext(CefRefPtr<CefRequestContext> other,
                                                    CefRefPtr<CefRequestContextHandler> handler);

  virtual bool IsSame(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsSharingWith(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsGlobal() = 0;
  virtual CefRefPtr<CefRequestContextHandler> GetHandler() = 0;
  // The cache path as the settings gave it (empty when in memory).
  virtual CefString GetCachePath() = 0;
  virtual CefRefPtr<CefCookieManager> GetDefaultCookieManager(
      CefRefPtr<CefCompletionCallback> callback) = 0;
};
