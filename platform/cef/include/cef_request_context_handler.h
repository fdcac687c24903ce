// Callbacks of a request context, on the browser's UI thread.
#pragma once

#include "include/cef_base.h"
#include "include/cef_cookie.h"

class CefRequestContext;

class CefWebPluginInfo : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetName() = 0;
  virtual CefString GetPath() = 0;
  virtual CefString GetVersion() = 0;
  virtual CefString GetDescription() = 0;
};

typedef enum {
  PLUGIN_POLICY_ALLOW,
  PLUGIN_POLICY_DETECT_IMPORTANT,
  PLUGIN_POLICY_BLOCK,
  PLUGIN_POLICY_DISABLE,
} cef_plugin_policy_t;

class CefRequestContextHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_plugin_policy_t PluginPolicy;

  // The context exists; before any of its browsers loads anything.
  virtual void OnRequestContextInitialized(CefRefPtr<CefRequestContext> /*request_context*/) {}
  // Asked once, right after OnRequestContextInitialized: the manager whose
  // path keeps the context's persistent cookies. Null: the context's own
  // folder (or memory, for a context without one).
  virtual CefRefPtr<CefCookieManager> GetCookieManager() { return nullptr; }
  // WebKit loads no plug-ins, so this is never called.
  virtual bool OnBeforePluginLoad(const CefString& /*mime_type*/, const CefString& /*plugin_url*/,
                                  bool /*is_main_frame*/, const CefString& /*top_origin_url*/,
                                  CefRefPtr<CefWebPluginInfo> /*plugin_info*/,
                                  PluginPolicy* /*plugin_policy*/) {
    return false;
  }
};
