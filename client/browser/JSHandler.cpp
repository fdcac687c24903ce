/*
 * Runs in the render process. Each page call of a bridge function is looked up by its name and
 * answered at once with the function's fixed return text, if it has one. The call is then sent to
 * the browser process as a process message of that name, so the page never waits for the browser
 * side.
 */
#include "JSHandler.h"

#include "Bridge.h"
#include "include/cef_browser.h"
#include "include/cef_process_message.h"

namespace {

CefString ArgumentText(const CefV8ValueList& arguments, size_t index) {
  return index < arguments.size() ? arguments[index]->GetStringValue() : CefString();
}

}  // namespace

bool CJSHandler::Execute(const CefString& name, CefRefPtr<CefV8Value>,
                         const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                         CefString&) {
  const BridgeFunction* function = FindBridgeFunction(name.ToString().c_str());
  if (!function) return false;
  if (function->returnText) retval = CefV8Value::CreateString(function->returnText);
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(function->name);
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  // A function that reads no page arguments still sends one string, which is its own name.
  if (function->pageArguments == 0) {
    list->SetString(0, function->name);
  } else {
    for (size_t i = 0; i < static_cast<size_t>(function->pageArguments); ++i)
      list->SetString(i, ArgumentText(arguments, i));
  }
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
  if (browser) browser->SendProcessMessage(PID_BROWSER, message);
  return true;
}
