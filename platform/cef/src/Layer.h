// Process-wide state of the browser layer in the browser process.
#pragma once

#include <string>

#include "include/cef_app.h"
#include "include/cef_request_context.h"

namespace cef_layer {

struct LayerState {
  CefRefPtr<CefApp> app;
  CefSettings settings;
  // No display is to be used: every browser lives offscreen.
  bool offscreen = false;
  // Where the render side's module lies (the program folder's
  // "webextensions" folder next to this library).
  std::string webExtensionDir;
  CefRefPtr<CefRequestContext> globalContext;
};

// Only valid while the layer runs (between CefInitialize and CefShutdown).
LayerState& Layer();

}  // namespace cef_layer
