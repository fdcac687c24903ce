// The WebKit module's table of entry points, handed to the layer's front.
#include "BrowserProcess.h"
#include "WebKitModule.h"
#include "render/RenderSide.h"
#include "render/V8.h"

namespace {

using namespace cef_layer;

// Filled in by position, so the entries must follow WebKitModule's field order. The version comes
// first, so the loader can refuse a table laid out for another build before it touches any other
// entry.
const WebKitModule kModule = {
    kWebKitModuleVersion,
    StartBrowserProcess,
    ShutdownBrowserProcess,
    CurrentlyOn,
    PostTask,
    SaveBrowserSnapshot,
    CreateBrowser,
    GlobalRequestContext,
    CreateRequestContext,
    ShareRequestContext,
    CreateCookieManager,
    StartRenderSide,
    CurrentV8Context,
    CreateV8Undefined,
    CreateV8Null,
    CreateV8Bool,
    CreateV8Int,
    CreateV8UInt,
    CreateV8Double,
    CreateV8String,
    CreateV8Object,
    CreateV8Function,
    RegisterExtension,
};

}  // namespace

// Exported unmangled with default visibility, so the loader can find it by name with dlsym. The
// loader calls it once.
extern "C" __attribute__((visibility("default"))) const WebKitModule* velquin_cef_webkit_module() {
  return &kModule;
}
