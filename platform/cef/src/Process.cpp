// Process entry points: sub-process detection, start and end of the layer.
#include <dirent.h>
#include <dlfcn.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "Browser.h"
#include "CommandLine.h"
#include "Layer.h"
#include "RequestContext.h"
#include "UiThread.h"
#include "include/cef_app.h"

namespace cef_layer {
namespace {

LayerState* g_layer = nullptr;
// WebKit binds itself to the first thread that ran it, so the layer starts
// once per process.
bool g_started = false;
std::atomic<bool> g_quitRequested{false};

std::vector<std::string> ArgumentsOf(const CefMainArgs& args) {
  return args.argv.empty() ? ProcessArguments() : args.argv;
}

std::string LibraryFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool WantsOffscreen() {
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
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string name = line.substr(open + 1, close - open - 1);
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent == self && state != 'Z' && name.rfind("WebKit", 0) == 0) children.insert(pid);
  }
  closedir(proc);
  return children;
}

// WebKit ends its processes when their contexts go; give them time to
// leave, then make sure.
void WaitForWebKitChildren() {
  for (int i = 0; i < 500 && !WebKitChildren().empty(); ++i) usleep(10000);
  for (pid_t pid : WebKitChildren()) kill(pid, SIGKILL);
  for (int i = 0; i < 100 && !WebKitChildren().empty(); ++i) usleep(10000);
}

}  // namespace

LayerState& Layer() { return *g_layer; }

}  // namespace cef_layer

using namespace cef_layer;

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  CefRefPtr<CefCommandLine> line = SetGlobalCommandLine(ArgumentsOf(args));
  if (!line->HasSwitch("type")) return -1;
  // WebKit runs the render side in its own processes, so a sub-process of
  // ours has nothing to do beyond seeing its command line.
  if (application) application->OnBeforeCommandLineProcessing(line->GetSwitchValue("type"), line);
  return 0;
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void*) {
  if (g_started) return false;
  g_started = true;
  CefRefPtr<CefCommandLine> line = SetGlobalCommandLine(ArgumentsOf(args));
  if (application) application->OnBeforeCommandLineProcessing(CefString(), line);

  g_layer = new LayerState;
  g_layer->app = application;
  g_layer->settings = settings;
  g_layer->offscreen = WantsOffscreen();
  g_layer->webExtensionDir = LibraryFolder() + "/webextensions";
  g_quitRequested = false;
  bool started = StartUiThread([] {
    CefRequestContextSettings contextSettings;
    contextSettings.cache_path = Layer().settings.cache_path;
    Layer().globalContext = RequestContextImpl::Create(contextSettings, nullptr, true);
    if (Layer().app) {
      if (CefRefPtr<CefBrowserProcessHandler> handler = Layer().app->GetBrowserProcessHandler())
        handler->OnContextInitialized();
    }
  });
  if (!started) {
    delete g_layer;
    g_layer = nullptr;
  }
  return started;
}

void CefShutdown() {
  if (!g_layer) return;
  StopUiThread([] {
    CloseAllBrowsers();
    RequestContextImpl::ReleaseAll();
    Layer().globalContext = nullptr;
    // Let WebKit hear that its contexts went before the loop ends.
    for (int i = 0; i < 50 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
  });
  WaitForWebKitChildren();
  delete g_layer;
  g_layer = nullptr;
}

void CefRunMessageLoop() {
  WaitHandlingSentMessages([] { return g_quitRequested.load(); });
  g_quitRequested = false;
}

void CefQuitMessageLoop() { g_quitRequested = true; }

void CefDoMessageLoopWork() {}

void CefEnableHighDPISupport() {}
