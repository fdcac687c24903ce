/*
 * Implements CEF's V8 context and value interfaces over JavaScriptCore's GLib API. A context wraps
 * a JSCContext with its page id and frame, and a thread-local stack of entered contexts, pushed by
 * Enter and ContextScope, decides the current context for CurrentV8Context and CreateV8Object. A
 * value either wraps a JSCValue or holds an unbound primitive or function description made by the
 * CreateV8 calls without any context; In turns it into a JSCValue when it is stored as a property
 * or returned to script. Native functions call back through FunctionCalled, which enters the
 * caller's context, wraps the arguments and turns the handler's result or exception back into
 * JavaScript.
 */
#include "V8.h"

#include <jsc/jsc.h>

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "RenderSide.h"
#include "include/cef_browser.h"

namespace cef_layer {
namespace {

class V8ContextImpl;
// Per thread, so entering a context on one thread never changes another's current context.
thread_local std::vector<CefRefPtr<CefV8Context>> t_contexts;  // innermost last

JSCContext* JscOf(CefRefPtr<CefV8Context> context);

// Wrappers are made anew for the same JSC context, so identity is by the wrapped JSCContext, not
// by the object.
class V8ContextImpl : public CefV8Context {
 public:
  V8ContextImpl(JSCContext* context, uint64_t pageId, WebKitFrame* frame)
      : context_(JSC_CONTEXT(g_object_ref(context))),
        pageId_(pageId),
        frame_(frame ? static_cast<WebKitFrame*>(g_object_ref(frame)) : nullptr) {}
  ~V8ContextImpl() override {
    g_object_unref(context_);
    if (frame_) g_object_unref(frame_);
  }

  // Always reports valid.
  bool IsValid() override { return true; }
  CefRefPtr<CefBrowser> GetBrowser() override { return RenderBrowser(pageId_); }
  CefRefPtr<CefFrame> GetFrame() override {
    return frame_ ? RenderFrame(pageId_, frame_) : nullptr;
  }
  CefRefPtr<CefV8Value> GetGlobal() override;
  // Exit pops only when the top of the stack wraps this same JSC context; a mismatched Exit
  // returns false and leaves the stack alone.
  bool Enter() override {
    t_contexts.emplace_back(this);
    return true;
  }
  bool Exit() override {
    if (t_contexts.empty() || JscOf(t_contexts.back()) != context_) return false;
    t_contexts.pop_back();
    return true;
  }
  bool IsSame(CefRefPtr<CefV8Context> that) override { return that && JscOf(that) == context_; }
  bool Eval(const CefString& code, const CefString& script_url, int start_line,
            CefRefPtr<CefV8Value>& retval, CefString& exception) override;

  JSCContext* Jsc() const { return context_; }

 private:
  JSCContext* context_;
  uint64_t pageId_;
  WebKitFrame* frame_;
  IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

// Null for a CefV8Context not made by this file.
JSCContext* JscOf(CefRefPtr<CefV8Context> context) {
  auto* impl = dynamic_cast<V8ContextImpl*>(context.get());
  return impl ? impl->Jsc() : nullptr;
}

// The innermost entered context wins; with none entered, JavaScriptCore's own current context is
// used.
JSCContext* CurrentJsc() {
  if (!t_contexts.empty()) return JscOf(t_contexts.back());
  return jsc_context_get_current();
}

// Owned by the JSC function made in In and freed by its destroy notify.
struct FunctionData {
  CefString name;
  CefRefPtr<CefV8Handler> handler;
};

JSCValue* FunctionCalled(GPtrArray* args, gpointer data);

// A value bound to a context (a JSCValue), or one made before it has one.
class V8ValueImpl : public CefV8Value {
 public:
  // An unbound value's kind; Function keeps name and handler so a JS function can be made in
  // whichever context the value lands in.
  struct Undefined {};
  struct Null {};
  struct Function {
    CefString name;
    CefRefPtr<CefV8Handler> handler;
  };
  using Unbound =
      std::variant<Undefined, Null, bool, int32_t, uint32_t, double, CefString, Function>;

  explicit V8ValueImpl(JSCValue* value) : value_(JSC_VALUE(g_object_ref(value))) {}
  explicit V8ValueImpl(Unbound unbound) : unbound_(std::move(unbound)) {}
  ~V8ValueImpl() override {
    if (value_) g_object_unref(value_);
  }

  // The value in context (a new reference).
  JSCValue* In(JSCContext* context) {
    if (value_) return JSC_VALUE(g_object_ref(value_));
    if (!context) return nullptr;
    struct Make {
      JSCContext* context;
      JSCValue* operator()(Undefined) { return jsc_value_new_undefined(context); }
      JSCValue* operator()(Null) { return jsc_value_new_null(context); }
      JSCValue* operator()(bool v) { return jsc_value_new_boolean(context, v); }
      JSCValue* operator()(int32_t v) { return jsc_value_new_number(context, v); }
      JSCValue* operator()(uint32_t v) { return jsc_value_new_number(context, v); }
      JSCValue* operator()(double v) { return jsc_value_new_number(context, v); }
      // Strings are passed to JavaScriptCore as UTF-8 bytes.
      JSCValue* operator()(const CefString& v) {
        std::string text = v.ToString();
        GBytes* bytes = g_bytes_new(text.data(), text.size());
        JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
        g_bytes_unref(bytes);
        return value;
      }
      JSCValue* operator()(const Function& f) {
        auto* data = new FunctionData{f.name, f.handler};
        std::string name = f.name.ToString();
        return jsc_value_new_function_variadic(
            context, name.c_str(), G_CALLBACK(FunctionCalled), data,
            [](gpointer p) { delete static_cast<FunctionData*>(p); }, JSC_TYPE_VALUE);
      }
    };
    return std::visit(Make{context}, unbound_);
  }

  bool IsValid() override { return true; }
  // Unbound values answer by their exact variant alternative: an unbound int32_t 5 is an int but
  // not a double or uint, while a bound number 5 is an int, a uint and a double.
  bool IsUndefined() override {
    return value_ ? jsc_value_is_undefined(value_) : Holds<Undefined>();
  }
  bool IsNull() override { return value_ ? jsc_value_is_null(value_) : Holds<Null>(); }
  bool IsBool() override { return value_ ? jsc_value_is_boolean(value_) : Holds<bool>(); }
  // A bound number is an int when whole and in int32 range: 3.0 and -1 are, 3.5 and 2147483648 are
  // not.
  bool IsInt() override {
    if (!value_) return Holds<int32_t>();
    if (!jsc_value_is_number(value_)) return false;
    double number = jsc_value_to_double(value_);
    return std::trunc(number) == number && number >= std::numeric_limits<int32_t>::min() &&
           number <= std::numeric_limits<int32_t>::max();
  }
  bool IsUInt() override {
    if (!value_) return Holds<uint32_t>();
    if (!jsc_value_is_number(value_)) return false;
    double number = jsc_value_to_double(value_);
    return std::trunc(number) == number && number >= 0 &&
           number <= std::numeric_limits<uint32_t>::max();
  }
  bool IsDouble() override { return value_ ? jsc_value_is_number(value_) : Holds<double>(); }
  bool IsString() override { return value_ ? jsc_value_is_string(value_) : Holds<CefString>(); }
  // Among unbound values only a function counts as an object.
  bool IsObject() override { return value_ ? jsc_value_is_object(value_) : Holds<Function>(); }
  // Unbound values are never arrays.
  bool IsArray() override { return value_ && jsc_value_is_array(value_); }
  bool IsFunction() override { return value_ ? jsc_value_is_function(value_) : Holds<Function>(); }
  // Compares wrapped JSCValue pointers; an unbound value is the same only as itself.
  bool IsSame(CefRefPtr<CefV8Value> that) override {
    auto* other = dynamic_cast<V8ValueImpl*>(that.get());
    return other == this || (other && value_ && other->value_ == value_);
  }

  // Bound values use JavaScript's conversion; an unbound value of another kind gives false or 0.
  bool GetBoolValue() override {
    if (value_) return jsc_value_to_boolean(value_);
    const bool* v = std::get_if<bool>(&unbound_);
    return v && *v;
  }
  int32_t GetIntValue() override {
    if (value_) return jsc_value_to_int32(value_);
    if (auto* v = std::get_if<int32_t>(&unbound_)) return *v;
    return 0;
  }
  uint32_t GetUIntValue() override {
    if (value_) return static_cast<uint32_t>(jsc_value_to_double(value_));
    if (auto* v = std::get_if<uint32_t>(&unbound_)) return *v;
    return 0;
  }
  double GetDoubleValue() override {
    if (value_) return jsc_value_to_double(value_);
    if (auto* v = std::get_if<double>(&unbound_)) return *v;
    return 0;
  }
  // Unbound non-strings, undefined and null give the empty text.
  CefString GetStringValue() override {
    if (!value_) {
      const CefString* v = std::get_if<CefString>(&unbound_);
      return v ? *v : CefString();
    }
    if (jsc_value_is_undefined(value_) || jsc_value_is_null(value_)) return CefString();
    // Other values give their string conversion; one that throws (a symbol,
    // an object whose toString throws) gives the empty text.
    JSCContext* context = jsc_value_get_context(value_);
    GBytes* bytes = jsc_value_to_string_as_bytes(value_);
    // The exception is checked after conversion and cleared, so it does not leak into later
    // script.
    if (jsc_context_get_exception(context)) {
      jsc_context_clear_exception(context);
      if (bytes) g_bytes_unref(bytes);
      return CefString();
    }
    if (!bytes) return CefString();
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    CefString text(std::string(data ? data : "", size));
    g_bytes_unref(bytes);
    return text;
  }

  // Property access works only on bound objects; an unbound function has none until it is stored
  // somewhere.
  bool HasValue(const CefString& key) override {
    return IsBoundObject() && jsc_value_object_has_property(value_, key.ToString().c_str());
  }
  bool DeleteValue(const CefString& key) override {
    return IsBoundObject() && jsc_value_object_delete_property(value_, key.ToString().c_str());
  }
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override {
    if (!IsBoundObject()) return nullptr;
    JSCValue* value = jsc_value_object_get_property(value_, key.ToString().c_str());
    if (!value) return nullptr;
    CefRefPtr<CefV8Value> wrapped = new V8ValueImpl(value);
    g_object_unref(value);
    return wrapped;
  }
  // The value is made in this object's context. Attributes clear flags from all three: READONLY
  // with DONTENUM leaves only configurable.
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                PropertyAttribute attribute) override {
    auto* impl = dynamic_cast<V8ValueImpl*>(value.get());
    if (!IsBoundObject() || !impl) return false;
    JSCValue* property = impl->In(jsc_value_get_context(value_));
    if (!property) return false;
    int flags = JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE |
                JSC_VALUE_PROPERTY_WRITABLE;
    if (attribute & V8_PROPERTY_ATTRIBUTE_READONLY) flags &= ~JSC_VALUE_PROPERTY_WRITABLE;
    if (attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM) flags &= ~JSC_VALUE_PROPERTY_ENUMERABLE;
    if (attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE) flags &= ~JSC_VALUE_PROPERTY_CONFIGURABLE;
    jsc_value_object_define_property_data(value_, key.ToString().c_str(),
                                          static_cast<JSCValuePropertyFlags>(flags), property);
    g_object_unref(property);
    return true;
  }
  // Name and handler are known only while unbound; the same function read back from a property
  // gives empty and null.
  CefString GetFunctionName() override {
    if (auto* f = std::get_if<Function>(&unbound_)) return f->name;
    return CefString();
  }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override {
    if (auto* f = std::get_if<Function>(&unbound_)) return f->handler;
    return nullptr;
  }

 private:
  template <typename T>
  bool Holds() const {
    return !value_ && std::holds_alternative<T>(unbound_);
  }
  bool IsBoundObject() const { return value_ && jsc_value_is_object(value_); }

  JSCValue* value_ = nullptr;
  Unbound unbound_;
  IMPLEMENT_REFCOUNTING(V8ValueImpl);
};

CefRefPtr<CefV8Value> V8ContextImpl::GetGlobal() {
  JSCValue* global = jsc_context_get_global_object(context_);
  CefRefPtr<CefV8Value> wrapped = new V8ValueImpl(global);
  g_object_unref(global);
  return wrapped;
}

// An empty URL passes no source URI, and start lines below 1 become 1. On an exception its message
// fills exception, retval is left as it was and false is returned.
bool V8ContextImpl::Eval(const CefString& code, const CefString& script_url, int start_line,
                         CefRefPtr<CefV8Value>& retval, CefString& exception) {
  std::string script = code.ToString(), url = script_url.ToString();
  JSCValue* result = jsc_context_evaluate_with_source_uri(
      context_, script.c_str(), static_cast<gssize>(script.size()),
      url.empty() ? nullptr : url.c_str(), static_cast<guint>(std::max(start_line, 1)));
  if (JSCException* thrown = jsc_context_get_exception(context_)) {
    exception = jsc_exception_get_message(thrown);
    jsc_context_clear_exception(context_);
    if (result) g_object_unref(result);
    return false;
  }
  retval = result ? new V8ValueImpl(result) : nullptr;
  if (result) g_object_unref(result);
  return true;
}

// A page called one of our functions: synchronous, so its value goes back
// at once.
JSCValue* FunctionCalled(GPtrArray* args, gpointer data) {
  auto* function = static_cast<FunctionData*>(data);
  // During the call the current JSC context is the caller's; a context never recorded gets a
  // wrapper with page 0 and no frame.
  JSCContext* context = jsc_context_get_current();
  CefRefPtr<CefV8Context> scopeContext = ContextOf(context);
  if (!scopeContext) scopeContext = MakeV8Context(context, 0, nullptr);
  // Entered so CreateV8Object and CurrentV8Context inside the handler use the caller's context.
  ContextScope scope(scopeContext);
  CefV8ValueList arguments;
  for (guint i = 0; args && i < args->len; ++i)
    arguments.emplace_back(new V8ValueImpl(static_cast<JSCValue*>(g_ptr_array_index(args, i))));
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  bool handled = function->handler &&
                 function->handler->Execute(function->name, nullptr, arguments, retval, exception);
  // A handler's exception is thrown into the page as a JavaScript error and the call yields
  // undefined.
  if (handled && !exception.empty()) {
    jsc_context_throw(context, exception.ToString().c_str());
    return jsc_value_new_undefined(context);
  }
  auto* impl = dynamic_cast<V8ValueImpl*>(retval.get());
  // No handler, an unhandled call, no result or a value not made here all give undefined.
  JSCValue* result = handled && impl ? impl->In(context) : nullptr;
  return result ? result : jsc_value_new_undefined(context);
}

}  // namespace

// A new wrapper each call; compare contexts with IsSame.
CefRefPtr<CefV8Context> MakeV8Context(JSCContext* context, uint64_t pageId, WebKitFrame* frame) {
  return new V8ContextImpl(context, pageId, frame);
}

// Scopes must nest: each destructor pops whatever is on top.
ContextScope::ContextScope(CefRefPtr<CefV8Context> context) { t_contexts.push_back(context); }
ContextScope::~ContextScope() { t_contexts.pop_back(); }

// With nothing entered, falls back to JavaScriptCore's current context, which is null if that
// context was never recorded.
CefRefPtr<CefV8Context> CurrentV8Context() {
  if (!t_contexts.empty()) return t_contexts.back();
  JSCContext* current = jsc_context_get_current();
  return current ? ContextOf(current) : nullptr;
}

// These values need no context; they are bound only when In is called.
CefRefPtr<CefV8Value> CreateV8Undefined() { return new V8ValueImpl(V8ValueImpl::Undefined{}); }
CefRefPtr<CefV8Value> CreateV8Null() { return new V8ValueImpl(V8ValueImpl::Null{}); }
CefRefPtr<CefV8Value> CreateV8Bool(bool value) {
  return new V8ValueImpl(V8ValueImpl::Unbound(std::in_place_type<bool>, value));
}
CefRefPtr<CefV8Value> CreateV8Int(int32_t value) {
  return new V8ValueImpl(V8ValueImpl::Unbound(std::in_place_type<int32_t>, value));
}
CefRefPtr<CefV8Value> CreateV8UInt(uint32_t value) {
  return new V8ValueImpl(V8ValueImpl::Unbound(std::in_place_type<uint32_t>, value));
}
CefRefPtr<CefV8Value> CreateV8Double(double value) {
  return new V8ValueImpl(V8ValueImpl::Unbound(std::in_place_type<double>, value));
}
CefRefPtr<CefV8Value> CreateV8String(const CefString& value) {
  return new V8ValueImpl(V8ValueImpl::Unbound(std::in_place_type<CefString>, value));
}
CefRefPtr<CefV8Value> CreateV8Object() {
  // An object needs a context at once: null when none is entered and none is current.
  JSCContext* context = CurrentJsc();
  if (!context) return nullptr;
  JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
  CefRefPtr<CefV8Value> wrapped = new V8ValueImpl(object);
  g_object_unref(object);
  return wrapped;
}
CefRefPtr<CefV8Value> CreateV8Function(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  return new V8ValueImpl(V8ValueImpl::Function{name, handler});
}

}  // namespace cef_layer
