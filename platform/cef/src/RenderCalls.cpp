// The public calls of the render side, answered by the WebKit module (which
// a web process has loaded with the web extension).
#include <utility>

#include "ModuleLoader.h"
#include "include/cef_v8.h"

namespace {

using cef_layer::WebKitModule;

// The module's answer, or an empty one (null, false) without a module.
template <typename Result, typename... Params, typename... Args>
Result FromModule(Result (*WebKitModule::*entry)(Params...), Args&&... args) {
  // Reads the module once per call; without one, Result() is value-initialised, so a reference
  // comes back null and a bool comes back false.
  const WebKitModule* module = cef_layer::Module();
  // The entry is a pointer to a member of the module's table, so one template serves every call;
  // the caller's arguments are forwarded to it unchanged.
  return module ? (module->*entry)(std::forward<Args>(args)...) : Result();
}

}  // namespace

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return FromModule(&WebKitModule::currentV8Context);
}

// Asks the module for the current context, so the entered context and the current one are always
// the same object.
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return GetCurrentContext(); }

// True only when a module is loaded and it reports a current context.
bool CefV8Context::InContext() { return GetCurrentContext() != nullptr; }

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  return FromModule(&WebKitModule::createV8Undefined);
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return FromModule(&WebKitModule::createV8Null); }

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  return FromModule(&WebKitModule::createV8Bool, value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
  return FromModule(&WebKitModule::createV8Int, value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
  return FromModule(&WebKitModule::createV8UInt, value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  return FromModule(&WebKitModule::createV8Double, value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  return FromModule(&WebKitModule::createV8String, value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject() {
  return FromModule(&WebKitModule::createV8Object);
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name,
                                                 CefRefPtr<CefV8Handler> handler) {
  return FromModule(&WebKitModule::createV8Function, name, handler);
}

// Hands the name and the script to the module; without one, no extension is registered and the
// call returns false.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler>) {
  return FromModule(&WebKitModule::registerExtension, extension_name, javascript_code);
}
