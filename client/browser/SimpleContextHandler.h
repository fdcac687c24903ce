// The handler of a host window's own request context: it keeps the
// context's cache folder and makes the context's cookie manager there.
#pragma once

#include <mutex>

#include "include/cef_request_context.h"

class SimpleContextHandler : public CefRequestContextHandler {
 public:
  SimpleContextHandler() = default;

  void OnRequestContextInitialized(CefRefPtr<CefRequestContext> request_context) override;
  // One manager per context, made at the first call with the cache folder,
  // session cookies not persisted; a failed creation is tried again.
  CefRefPtr<CefCookieManager> GetCookieManager() override;

  CefRefPtr<CefCookieManager> cookieManager;
  CefString cachePath;

 private:
  std::mutex mutex_;
  IMPLEMENT_REFCOUNTING(SimpleContextHandler);
};
