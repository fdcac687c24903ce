// CefV8Context and CefV8Value over JavaScriptCore's GLib API.
#pragma once

#include "include/cef_v8.h"

typedef struct _JSCContext JSCContext;
typedef struct _JSCValue JSCValue;
typedef struct _WebKitFrame WebKitFrame;

namespace cef_layer {

CefRefPtr<CefV8Context> MakeV8Context(JSCContext* context, uint64_t pageId, WebKitFrame* frame);

// The module's side of CefV8Context::GetCurrentContext and the
// CefV8Value::Create... calls.
CefRefPtr<CefV8Context> CurrentV8Context();
CefRefPtr<CefV8Value> CreateV8Undefined();
CefRefPtr<CefV8Value> CreateV8Null();
CefRefPtr<CefV8Value> CreateV8Bool(bool value);
CefRefPtr<CefV8Value> CreateV8Int(int32_t value);
CefRefPtr<CefV8Value> CreateV8UInt(uint32_t value);
CefRefPtr<CefV8Value> CreateV8Double(double value);
CefRefPtr<CefV8Value> CreateV8String(const CefString& value);
CefRefPtr<CefV8Value> CreateV8Object();
CefRefPtr<CefV8Value> CreateV8Function(const CefString& name, CefRefPtr<CefV8Handler> handler);

// The script's context while the render side runs code for it.
class ContextScope {
 public:
  explicit ContextScope(CefRefPtr<CefV8Context> context);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;
};

}  // namespace cef_layer
