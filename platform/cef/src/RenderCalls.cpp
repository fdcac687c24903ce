// The public calls of the render side, answered by the WebKit module (which
// a web process has loaded with the web extension).
#include "ModuleLoader.h"
#include "include/cef_v8.h"

using cef_layer::Module;

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  const auto* module = Module();
  return module ? module->currentV8Context() : nullptr;
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return GetCurrentContext(); }

bool CefV8Context::InContext() { return GetCurrentContext() != nullptr; }

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  const auto* module = Module();
  return module ? module->createV8Undefined() : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  const auto* module = Module();
  return module ? module->createV8Null() : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  const auto* module = Module();
  return module ? module->createV8Bool(value) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
  const auto* module = Module();
  return module ? module->createV8Int(value) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
  const auto* module = Module();
  return module ? module->createV8UInt(value) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  const auto* module = Module();
  return module ? module->createV8Double(value) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  const auto* module = Module();
  return module ? module->createV8String(value) : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject() {
  const auto* module = Module();
  return module ? module->createV8Object() : nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name,
                                                 CefRefPtr<CefV8Handler> handler) {
  const auto* module = Module();
  return module ? module->createV8Function(name, handler) : nullptr;
}

bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler>) {
  const auto* module = Module();
  return module && module->registerExtension(extension_name, javascript_code);
}
