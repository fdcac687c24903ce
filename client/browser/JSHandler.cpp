#include "JSHandler.h"

#include <cstring>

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
  // Matched in this order; each entry: how many page arguments it reads.
  struct Function {
    const char* name;
    int pageArguments;
  };
  static const Function kFunctions[] = {
      {"onWebRegFailed", 0},    {"closeWindow", 0},      {"gotoMainFrm", 0},
      {"callClientBrowser", 1}, {"callLocalBrowser", 1}, {"refreshSchoolName", 2},
      {"onWebRegSuccess", 2},
  };
  std::string called = name.ToString();
  for (const Function& function : kFunctions) {
    if (called != function.name) continue;
    if (std::strcmp(function.name, "onWebRegFailed") == 0 ||
        std::strcmp(function.name, "closeWindow") == 0)
      retval = CefV8Value::CreateString("func: C++!");
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(function.name);
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    if (function.pageArguments == 0) {
      list->SetString(0, function.name);
    } else {
      for (int i = 0; i < function.pageArguments; ++i)
        list->SetString(static_cast<size_t>(i), ArgumentText(arguments, static_cast<size_t>(i)));
    }
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
    if (browser) browser->SendProcessMessage(PID_BROWSER, message);
    return true;
  }
  return false;
}
