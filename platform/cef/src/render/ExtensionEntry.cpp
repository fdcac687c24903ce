// The entry point WebKit calls when it loads the web extension module into
// a web process. The extension does not link the layer's WebKit module, as
// the dynamic loader would look for it on a search path that others may
// set (LD_LIBRARY_PATH comes first): the front loads it by absolute path
// from its own folder, as in the browser process.
#include <webkit2/webkit-web-extension.h>

#include "ModuleLoader.h"
#include "include/cef_web_extension.h"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* userData) {
  // Without the module (said on standard error) pages load without the
  // render side.
  if (const cef_layer::WebKitModule* module = cef_layer::Module())
    module->startRenderSide(extension, const_cast<GVariant*>(userData),
                            CefCreateRenderProcessApp());
}
