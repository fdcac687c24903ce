// The application object and the process-wide entry points of the browser.
#pragma once

#include "include/cef_base.h"
#include "include/cef_browser_process_handler.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"

class CefSchemeRegistrar : public virtual CefBaseRefCounted {};
class CefResourceBundleHandler : public virtual CefBaseRefCounted {};

class CefApp : public virtual CefBaseRefCounted {
 public:
  // In every process before the command line is acted on; process_type is
  // empty in the browser process.
  virtual void OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                             CefRefPtr<CefCommandLine> /*command_line*/) {}
  virtual void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> /*registrar*/) {}
  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// A process started with a process-type switch ("--type=...") is a
// sub-process: the application sees its command line and the call returns
// its exit code (0 or more) without starting anything. Otherwise -1: this is
// the browser process. windows_sandbox_info is not used.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application,
                      void* windows_sandbox_info);

// Starts the browser's UI thread (a thread of the layer running the GTK main
// loop) and waits until it is ready. False when no display connection can be
// opened, and for every call after the first (the layer starts once per
// process, as WebKit binds itself to the first thread that ran it).
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void* windows_sandbox_info);

// Closes every browser and request context, ends the UI thread and waits
// until WebKit's processes have gone. Messages sent to the calling thread
// meanwhile are handled.
void CefShutdown();

// Used only without multi_threaded_message_loop: waits until
// CefQuitMessageLoop.
void CefRunMessageLoop();
void CefQuitMessageLoop();
void CefDoMessageLoopWork();

// Nothing to switch on here: the display's scale is WebKit's.
void CefEnableHighDPISupport();
