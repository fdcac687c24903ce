// CefV8Context and CefV8Value over JavaScriptCore's GLib API.
#pragma once

#include "include/cef_v8.h"

typedef struct _JSCContext JSCContext;
typedef struct _JSCValue JSCValue;
typedef struct _WebKitFrame WebKitFrame;

namespace cef_layer {

CefRefPtr<CefV8Context> MakeV8Context(JSCContext* context, uint64_t pageId, WebKitFrame* frame);
// The script's context while the render side runs code for it.
class ContextScope {
 public:
  explicit ContextScope(CefRefPtr<CefV8Context> context);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;
};

}  // namespace cef_layer
