// The render side of the embedded browser runs the same application object
// as the client's own process.
#include "SimpleApp.h"
#include "include/cef_web_extension.h"

CefRefPtr<CefApp> CefCreateRenderProcessApp() { return new SimpleApp(); }
