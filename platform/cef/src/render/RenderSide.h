// The render side inside a web process: pages as browsers, frames, the
// JavaScript contexts of the default script world.
#pragma once

#include "include/cef_app.h"

typedef struct _WebKitWebExtension WebKitWebExtension;
typedef struct _GVariant GVariant;
typedef struct _JSCContext JSCContext;
typedef struct _WebKitFrame WebKitFrame;

namespace cef_layer {

// Called once by a web extension's entry point: the browser process's
// command line comes as userData ("as").
void StartRenderSide(WebKitWebExtension* extension, GVariant* userData, CefRefPtr<CefApp> app);

// The browser of a page, null when unknown.
CefRefPtr<CefBrowser> RenderBrowser(uint64_t pageId);
// The frame's object (a new one each time; frames compare by identifier).
CefRefPtr<CefFrame> RenderFrame(uint64_t pageId, WebKitFrame* frame);
// The context of a JSC context whose window object the render side saw.
CefRefPtr<CefV8Context> ContextOf(JSCContext* context);
// Extensions registered with CefRegisterExtension, run in each new context.
void RunRegisteredExtensions(JSCContext* context);
// The module's side of CefRegisterExtension.
bool RegisterExtension(const CefString& extension_name, const CefString& javascript_code);

}  // namespace cef_layer
