/*
 * Finds the library holding LayerFolder through dladdr and cuts its path at the last slash.
 */
#include "LayerFolder.h"

#include <dlfcn.h>

namespace cef_layer {

std::string LayerFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LayerFolder), &info) || !info.dli_fname) return "";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace cef_layer
