// A frame of a browser. In the browser process the layer knows the main
// frame only (WebKit keeps the frame tree in the web process); on the render
// side every frame is a frame.
#pragma once

#include "include/cef_base.h"
#include "include/cef_v8.h"

class CefBrowser;

class CefFrame : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual void LoadURL(const CefString& url) = 0;
  virtual void LoadString(const CefString& string_val, const CefString& url) = 0;
  virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                 int start_line) = 0;
  virtual bool IsMain() = 0;
  virtual bool IsFocused() = 0;
  virtual CefString GetName() = 0;
  virtual int64_t GetIdentifier() = 0;
  virtual CefRefPtr<CefFrame> GetParent() = 0;
  virtual CefString GetURL() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // Render side only: the frame's JavaScript context; null elsewhere.
  virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
};
