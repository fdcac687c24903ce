// Start and end of the browser process's side of the layer.
#include <dirent.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "Browser.h"
#include "BrowserProcess.h"
#include "Layer.h"
#include "LayerFolder.h"
#include "RequestContext.h"
#include "UiThread.h"

namespace cef_layer {
namespace {

// Owned here. It is non-null only between a successful StartBrowserProcess and
// ShutdownBrowserProcess, and Layer() dereferences it unchecked.
LayerState* g_layer = nullptr;

bool WantsOffscreen() {
  // Only the exact value "1" asks for offscreen.
  const char* headless = std::getenv("VELQUIN_HEADLESS");
  return headless && std::strcmp(headless, "1") == 0;
}

// The processes WebKit started for us (web, network, GPU), by parent and
// executable name.
std::set<pid_t> WebKitChildren() {
  std::set<pid_t> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  pid_t self = getpid();
  while (dirent* entry = readdir(proc)) {
    pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name lies between the first '(' and the last ')', as a name may itself hold parentheses.
    // For "412 (WebKitNetworkP) S 400 …" this gives the name WebKitNetworkP, state S and parent
    // 400.
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string name = line.substr(open + 1, close - open - 1);
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    // Zombies have ended already and are not waited for. rfind at 0 is a prefix test on "WebKit".
    if (parent == self && state != 'Z' && name.rfind("WebKit", 0) == 0) children.insert(pid);
  }
  closedir(proc);
  return children;
}

// WebKit ends its processes when their contexts go; give them time to
// leave, then make sure.
void WaitForWebKitChildren() {
  // Waits up to 500 × 10 ms = 5 s, kills whatever is left, then waits up to 1 s more for those to
  // go.
  for (int i = 0; i < 500 && !WebKitChildren().empty(); ++i) usleep(10000);
  for (pid_t pid : WebKitChildren()) kill(pid, SIGKILL);
  for (int i = 0; i < 100 && !WebKitChildren().empty(); ++i) usleep(10000);
}

}  // namespace

LayerState& Layer() { return *g_layer; }

bool StartBrowserProcess(CefRefPtr<CefApp> app, const CefSettings& settings) {
  // A second start while the state exists is refused.
  if (g_layer) return false;
  g_layer = new LayerState;
  g_layer->app = app;
  g_layer->settings = settings;
  g_layer->offscreen = WantsOffscreen();
  g_layer->webExtensionDir = LayerFolder() + "/webextensions";
  // Runs on the UI thread once it is up: it makes the global context with the settings' cache
  // path, then tells the program. StartedModule lets calls from OnContextInitialized through,
  // since they come from the UI thread.
  bool started = StartUiThread([] {
    CefRequestContextSettings contextSettings;
    contextSettings.cache_path = Layer().settings.cache_path;
    Layer().globalContext = RequestContextImpl::Create(contextSettings, nullptr, true);
    if (Layer().app) {
      if (CefRefPtr<CefBrowserProcessHandler> handler = Layer().app->GetBrowserProcessHandler())
        handler->OnContextInitialized();
    }
  });
  // On failure the state is freed again, so Layer() is never left pointing at a half-made layer.
  if (!started) {
    delete g_layer;
    g_layer = nullptr;
  }
  return started;
}

void ShutdownBrowserProcess() {
  if (!g_layer) return;
  StopUiThread([] {
    // Browsers close before the contexts are released, and the global context is dropped last.
    CloseAllBrowsers();
    RequestContextImpl::ReleaseAll();
    Layer().globalContext = nullptr;
    // Let WebKit hear that its contexts went before the loop ends.
    for (int i = 0; i < 50 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
  });
  // Runs after the UI thread has stopped. The state is freed only once WebKit's processes are
  // gone.
  WaitForWebKitChildren();
  delete g_layer;
  g_layer = nullptr;
}

}  // namespace cef_layer
