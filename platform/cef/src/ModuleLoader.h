// Loading the WebKit module and starting the browser process's side of the
// layer, each on first need.
#pragma once

#include "WebKitModule.h"

namespace cef_layer {

// The module if it is in the process already; never loads it.
const WebKitModule* LoadedModule();
// Loads the module from the layer's folder on the first call. Null when it
// is missing or not this build's (said once on standard error).
const WebKitModule* Module();

// Keeps what CefInitialize was given for the browser process's start.
void RecordStart(CefRefPtr<CefApp> app, const CefSettings& settings);
// The module with the browser process's side running: the first call after
// RecordStart starts it. Null before that, after EndStart, or when it could
// not start.
const WebKitModule* StartedModule();
// Ends the browser process's side if it runs; it does not start again.
void EndStart();

}  // namespace cef_layer
