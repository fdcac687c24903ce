// Process entry points: sub-process detection, start and end of the layer.
// CefInitialize only records its arguments; GTK and WebKit start with the
// first call that needs a browser, so a program shows its first windows
// without loading them.
#include <X11/Xlib.h>

#include <atomic>

#include "CommandLine.h"
#include "GtkEnvironment.h"
#include "ModuleLoader.h"
#include "Waiting.h"
#include "include/cef_app.h"

namespace {

// WebKit binds itself to the first thread that ran it, so the layer starts
// once per process.
bool g_initialized = false;
std::atomic<bool> g_quitRequested{false};

std::vector<std::string> ArgumentsOf(const CefMainArgs& args) {
  return args.argv.empty() ? cef_layer::ProcessArguments() : args.argv;
}

// GTK needs the display when the browser starts; without one the layer
// does not start at all, as a program should hear at once.
bool DisplayReachable() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  CefRefPtr<CefCommandLine> line = cef_layer::SetGlobalCommandLine(ArgumentsOf(args));
  if (!line->HasSwitch("type")) return -1;
  // WebKit runs the render side in its own processes, so a sub-process of
  // ours has nothing to do beyond seeing its command line.
  if (application) application->OnBeforeCommandLineProcessing(line->GetSwitchValue("type"), line);
  return 0;
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void*) {
  if (g_initialized) return false;
  g_initialized = true;
  CefRefPtr<CefCommandLine> line = cef_layer::SetGlobalCommandLine(ArgumentsOf(args));
  if (application) application->OnBeforeCommandLineProcessing(CefString(), line);
  // Our presenter and GDK each have an X connection, on different threads.
  XInitThreads();
  if (!DisplayReachable()) return false;
  cef_layer::PrepareEnvironmentForGtk();
  g_quitRequested = false;
  cef_layer::RecordStart(application, settings);
  return true;
}

void CefShutdown() { cef_layer::EndStart(); }

void CefRunMessageLoop() {
  cef_layer::WaitHandlingSentMessages([] { return g_quitRequested.load(); });
  g_quitRequested = false;
}

void CefQuitMessageLoop() { g_quitRequested = true; }

void CefDoMessageLoopWork() {}

void CefEnableHighDPISupport() {}
