#include "ModuleLoader.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "LayerFolder.h"

namespace cef_layer {
namespace {

std::once_flag g_loadOnce;
std::atomic<const WebKitModule*> g_module{nullptr};

enum class StartState { kNone, kRecorded, kRunning, kFailed, kEnded };
std::mutex g_startMutex;  // held while the browser process's side starts
StartState g_startState = StartState::kNone;
std::atomic<bool> g_running{false};
CefRefPtr<CefApp> g_app;
CefSettings g_settings;

void Complain(const std::string& what) { std::fprintf(stderr, "velquin_cef: %s\n", what.c_str()); }

// Only from the layer's own folder, by absolute path: no search path that
// someone else controls decides which code runs. All symbols are bound at
// once, so a module that does not fit is refused here rather than failing
// in the middle of a call. It is never unloaded (GLib and WebKit cannot be).
const WebKitModule* Load() {
  const std::string folder = LayerFolder();
  if (folder.empty() || folder[0] != '/') {
    Complain("the browser layer's folder is unknown; its WebKit module is not loaded");
    return nullptr;
  }
  const std::string path = folder + "/" + kWebKitModuleFileName;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    Complain("cannot load the browser's WebKit module: " + std::string(error ? error : path));
    return nullptr;
  }
  using Entry = const WebKitModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kWebKitModuleEntryName));
  const WebKitModule* module = entry ? entry() : nullptr;
  if (!module || module->version != kWebKitModuleVersion) {
    Complain(path + " is not the WebKit module of this build of the browser layer");
    return nullptr;
  }
  return module;
}

}  // namespace

// A web process has it from the start: its web extension loads it.
const WebKitModule* LoadedModule() { return g_module.load(); }

const WebKitModule* Module() {
  std::call_once(g_loadOnce, [] { g_module = Load(); });
  return g_module.load();
}

void RecordStart(CefRefPtr<CefApp> app, const CefSettings& settings) {
  std::lock_guard<std::mutex> lock(g_startMutex);
  if (g_startState != StartState::kNone) return;
  g_app = app;
  g_settings = settings;
  g_startState = StartState::kRecorded;
}

const WebKitModule* StartedModule() {
  if (g_running) return g_module.load();
  const WebKitModule* module = Module();
  if (!module) return nullptr;
  // The UI thread itself while it starts (OnContextInitialized runs there).
  if (module->currentlyOn(TID_UI)) return module;
  std::lock_guard<std::mutex> lock(g_startMutex);
  if (g_startState == StartState::kRecorded) {
    const bool started = module->startBrowserProcess(g_app, g_settings);
    g_startState = started ? StartState::kRunning : StartState::kFailed;
    g_running = started;
    if (!started) Complain("the browser did not start: GTK could not open the display");
  }
  return g_startState == StartState::kRunning ? module : nullptr;
}

void EndStart() {
  bool wasRunning = false;
  {
    std::lock_guard<std::mutex> lock(g_startMutex);
    wasRunning = g_startState == StartState::kRunning;
    g_startState = StartState::kEnded;
    g_app = nullptr;
  }
  // Not under the lock: closing browsers calls the client, which may call
  // the layer from this thread.
  if (wasRunning) g_module.load()->shutdownBrowserProcess();
  g_running = false;
}

}  // namespace cef_layer
