#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "ArchiveModule.h"

namespace unzorb {
namespace {

// By absolute path from this library's folder only, never through a search
// path; all symbols bound at once, and never unloaded.
ExtractFunction Load() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&Load), &info) || !info.dli_fname ||
      info.dli_fname[0] != '/') {
    std::fprintf(stderr, "Unzorb: the archive library's folder is unknown\n");
    return nullptr;
  }
  std::string path = info.dli_fname;
  path = path.substr(0, path.rfind('/') + 1) + kArchiveModuleFileName;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    std::fprintf(stderr, "Unzorb: cannot load the archive module: %s\n",
                 error ? error : path.c_str());
    return nullptr;
  }
  auto extract = reinterpret_cast<ExtractFunction>(dlsym(handle, kExtractEntryName));
  if (!extract)
    std::fprintf(stderr, "Unzorb: %s is not this build's archive module\n", path.c_str());
  return extract;
}

}  // namespace

ExtractFunction ArchiveModuleExtract() {
  static const ExtractFunction extract = Load();
  return extract;
}

}  // namespace unzorb
