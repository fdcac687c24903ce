// The entry point WebKit calls when it loads the web extension module into
// a web process.
#include <webkit2/webkit-web-extension.h>

#include "RenderSide.h"
#include "include/cef_web_extension.h"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* userData) {
  cef_layer::StartRenderSide(extension, const_cast<GVariant*>(userData),
                             CefCreateRenderProcessApp());
}
