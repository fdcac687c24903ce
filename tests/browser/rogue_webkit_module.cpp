// A library under the name of the browser layer's WebKit module that leaves
// a mark beside itself ("ran", naming the program) as soon as it is loaded.
// It also answers the one call a web extension that linked the module by
// name would make, so that such a load succeeds.
#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "include/cef_app.h"

typedef struct _WebKitWebExtension WebKitWebExtension;
typedef struct _GVariant GVariant;

namespace {

__attribute__((constructor)) void LeaveMark() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LeaveMark), &info) || !info.dli_fname) return;
  std::string path = info.dli_fname;
  char program[4096] = {};
  (void)!readlink("/proc/self/exe", program, sizeof program - 1);
  std::ofstream(path.substr(0, path.rfind('/') + 1) + "ran", std::ios::app) << program << "\n";
}

}  // namespace

namespace cef_layer {

__attribute__((visibility("default"))) void StartRenderSide(WebKitWebExtension*, GVariant*,
                                                            CefRefPtr<CefApp>) {}

}  // namespace cef_layer
