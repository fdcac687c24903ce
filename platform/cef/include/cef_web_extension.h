// The render side of the browser runs in a web extension module that WebKit
// loads into each of its web processes. The module is built from the
// program's own browser sources and defines this function: the application
// object of the render side, whose OnBeforeCommandLineProcessing and render
// process handler then run there as in a sub-process of the program.
#pragma once

#include "include/cef_app.h"

CefRefPtr<CefApp> CefCreateRenderProcessApp();
