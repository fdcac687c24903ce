// The module's side of the layer's public calls in the browser process
// (reached through the WebKit module's table).
#pragma once

#include <cstdint>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"
#include "include/cef_task.h"

namespace cef_layer {

bool StartBrowserProcess(CefRefPtr<CefApp> app, const CefSettings& settings);
void ShutdownBrowserProcess();

bool CurrentlyOn(CefThreadId thread);
bool PostTask(CefThreadId thread, CefRefPtr<CefTask> task, int64_t delayMs);
bool SaveBrowserSnapshot(CefRefPtr<CefBrowser> browser, const CefString& pngPath);

CefRefPtr<CefBrowser> CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                    const CefString& url, const CefBrowserSettings& settings,
                                    CefRefPtr<CefRequestContext> request_context, bool wait);

CefRefPtr<CefRequestContext> GlobalRequestContext();
CefRefPtr<CefRequestContext> CreateRequestContext(const CefRequestContextSettings& settings,
                                                  CefRefPtr<CefRequestContextHandler> handler);
CefRefPtr<CefRequestContext> ShareRequestContext(CefRefPtr<CefRequestContext> other,
                                                 CefRefPtr<CefRequestContextHandler> handler);
// Builds a CookieManagerImpl that holds only the path and its folder until Bind gives it a WebKit
// manager. The callback is posted to the UI thread straight away, and the manager is returned
// before that callback runs.
CefRefPtr<CefCookieManager> CreateCookieManager(const CefString& path,
                                                CefRefPtr<CefCompletionCallback> callback);

}  // namespace cef_layer
