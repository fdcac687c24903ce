// The entry points of the layer's WebKit module (libvelquin_cef_webkit.so):
// everything that touches GTK, WebKit or JavaScriptCore lives there, so a
// program that links the layer loads none of them until it needs a browser.
// The front (libvelquin_cef.so) loads the module from its own folder and
// calls it through this table.
#pragma once

#include <cstdint>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"
#include "include/cef_task.h"
#include "include/cef_v8.h"

typedef struct _WebKitWebExtension WebKitWebExtension;
typedef struct _GVariant GVariant;

namespace cef_layer {

// Changes whenever the table does: a module of another build is refused.
constexpr int kWebKitModuleVersion = 2;

struct WebKitModule {
  int version;

  // The browser process's side: GTK on a UI thread of the layer, the global
  // request context, OnContextInitialized. False when GTK does not start.
  bool (*startBrowserProcess)(CefRefPtr<CefApp> app, const CefSettings& settings);
  void (*shutdownBrowserProcess)();

  bool (*currentlyOn)(CefThreadId thread);
  bool (*postTask)(CefThreadId thread, CefRefPtr<CefTask> task, int64_t delayMs);
  bool (*saveSnapshot)(CefRefPtr<CefBrowser> browser, const CefString& pngPath);
  // Null when the browser could not be made; with wait, also until it exists.
  CefRefPtr<CefBrowser> (*createBrowser)(const CefWindowInfo& windowInfo,
                                         CefRefPtr<CefClient> client, const CefString& url,
                                         const CefBrowserSettings& settings,
                                         CefRefPtr<CefRequestContext> context, bool wait);
  CefRefPtr<CefRequestContext> (*globalRequestContext)();
  CefRefPtr<CefRequestContext> (*createRequestContext)(const CefRequestContextSettings& settings,
                                                       CefRefPtr<CefRequestContextHandler> handler);
  CefRefPtr<CefRequestContext> (*shareRequestContext)(CefRefPtr<CefRequestContext> other,
                                                      CefRefPtr<CefRequestContextHandler> handler);
  CefRefPtr<CefCookieManager> (*createCookieManager)(const CefString& path,
                                                     CefRefPtr<CefCompletionCallback> callback);

  // The render side, in WebKit's web processes: started by a web extension
  // with the browser process's command line (userData, "as").
  void (*startRenderSide)(WebKitWebExtension* extension, GVariant* userData, CefRefPtr<CefApp> app);
  CefRefPtr<CefV8Context> (*currentV8Context)();
  CefRefPtr<CefV8Value> (*createV8Undefined)();
  CefRefPtr<CefV8Value> (*createV8Null)();
  CefRefPtr<CefV8Value> (*createV8Bool)(bool value);
  CefRefPtr<CefV8Value> (*createV8Int)(int32_t value);
  CefRefPtr<CefV8Value> (*createV8UInt)(uint32_t value);
  CefRefPtr<CefV8Value> (*createV8Double)(double value);
  CefRefPtr<CefV8Value> (*createV8String)(const CefString& value);
  CefRefPtr<CefV8Value> (*createV8Object)();
  CefRefPtr<CefV8Value> (*createV8Function)(const CefString& name, CefRefPtr<CefV8Handler> handler);
  bool (*registerExtension)(const CefString& name, const CefString& code);
};

}  // namespace cef_layer

// The module's one exported entry point.
extern "C" const cef_layer::WebKitModule* velquin_cef_webkit_module();
constexpr char kWebKitModuleEntryName[] = "velquin_cef_webkit_module";
constexpr char kWebKitModuleFileName[] = "libvelquin_cef_webkit.so";
