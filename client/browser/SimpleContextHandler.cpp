/*
 * One mutex guards both fields, so the cookie manager is made only once even when the callbacks
 * come on different threads.
 */
#include "SimpleContextHandler.h"

void SimpleContextHandler::OnRequestContextInitialized(
    CefRefPtr<CefRequestContext> request_context) {
  std::lock_guard<std::mutex> lock(mutex_);
  cachePath = request_context->GetCachePath();
}

CefRefPtr<CefCookieManager> SimpleContextHandler::GetCookieManager() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!cookieManager) cookieManager = CefCookieManager::CreateManager(cachePath, false, nullptr);
  return cookieManager;
}
