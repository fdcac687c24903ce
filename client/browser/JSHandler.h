// The page-callable functions of the bridge (Bridge.h): each call becomes a
// process message to the browser process, named after the function.
#pragma once

#include "include/cef_v8.h"

class CJSHandler : public CefV8Handler {
 public:
  CJSHandler() = default;

  // A function that reads more arguments than the page gave sends the empty
  // text for each missing one; a non-string argument sends its string
  // conversion.
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

 private:
  IMPLEMENT_REFCOUNTING(CJSHandler);
};
