// The public calls of the browser process that the WebKit module answers:
// each starts the browser on first need. Without the module they fail as a
// call on a layer that is not running does.
#include "ModuleLoader.h"
#include "include/cef_snapshot.h"

using cef_layer::LoadedModule;
using cef_layer::StartedModule;

// Starts the browser process on first need. The last createBrowser argument is false here and true
// in CreateBrowserSync. The result counts as true only when the module is running and gave a
// browser.
bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefRequestContext> request_context) {
  const auto* module = StartedModule();
  return module && module->createBrowser(windowInfo, client, url, settings, request_context, false);
}

CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(
    const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
    const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context) {
  const auto* module = StartedModule();
  return module ? module->createBrowser(windowInfo, client, url, settings, request_context, true)
                : nullptr;
}

// Uses LoadedModule, so it never loads or starts anything. Browsers only come from a started
// module, so without one there is nothing to save and it returns false.
bool CefSaveBrowserSnapshot(CefRefPtr<CefBrowser> browser, const CefString& png_path) {
  const auto* module = LoadedModule();
  return module && browser && module->saveSnapshot(browser, png_path);
}

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  const auto* module = StartedModule();
  return module ? module->globalRequestContext() : nullptr;
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(
    const CefRequestContextSettings& settings, CefRefPtr<CefRequestContextHandler> handler) {
  const auto* module = StartedModule();
  return module ? module->createRequestContext(settings, handler) : nullptr;
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(
    CefRefPtr<CefRequestContext> other, CefRefPtr<CefRequestContextHandler> handler) {
  const auto* module = StartedModule();
  return module ? module->shareRequestContext(other, handler) : nullptr;
}

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(
    CefRefPtr<CefCompletionCallback> callback) {
  // Goes through GetGlobalContext, so asking for the global cookie manager also starts the browser
  // process.
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  return global ? global->GetDefaultCookieManager(callback) : nullptr;
}

CefRefPtr<CefCookieManager> CefCookieManager::CreateManager(
    const CefString& path, bool persist_session_cookies,
    CefRefPtr<CefCompletionCallback> callback) {
  // Persisting session cookies is not offered. Such a request gets null before the module is even
  // loaded.
  if (persist_session_cookies) return nullptr;
  const auto* module = StartedModule();
  return module ? module->createCookieManager(path, callback) : nullptr;
}

bool CefCurrentlyOn(CefThreadId threadId) {
  // Never loads the module: before it is in the process no layer thread exists, so the answer is
  // false.
  const auto* module = LoadedModule();
  return module && module->currentlyOn(threadId);
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  return CefPostDelayedTask(threadId, task, 0);
}

// CefPostTask comes here with a delay of 0. A task for TID_UI needs the browser process running,
// so it may start it. Any other thread id only needs the module loaded.
bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64_t delay_ms) {
  // The render thread is a web process's, where the module is loaded already.
  const auto* module = threadId == TID_UI ? StartedModule() : cef_layer::Module();
  return module && module->postTask(threadId, task, delay_ms);
}
