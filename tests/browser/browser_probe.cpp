// A program started like the client (for the tests of the process model and
// of what a request context keeps across runs).
//   browser_probe --type=<kind> ...     a sub-process: prints what it saw
//   browser_probe page <folder> <url>   loads the page offscreen in a request
//                                       context kept in folder, prints the
//                                       title its script sets ("name:..."),
//                                       shuts the layer down (exit code 4:
//                                       no browser could start)
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "BrowserTestSupport.h"
#include "SimpleApp.h"
#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"

namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

class TitleClient : public CefClient, public CefDisplayHandler {
 public:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override {
    std::lock_guard<std::mutex> lock(mutex);
    this->title = title.ToString();
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::string title;

 private:
  IMPLEMENT_REFCOUNTING(TitleClient);
};

int LoadPage(const std::string& folder, const std::string& url) {
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  CefRefPtr<SimpleApp> app = new SimpleApp();
  if (!CefInitialize(CefMainArgs(), settings, app.get(), nullptr)) return 2;
  CefRequestContextSettings contextSettings;
  contextSettings.cache_path = folder;
  CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(contextSettings, nullptr);
  CefRefPtr<TitleClient> client = new TitleClient();
  CefWindowInfo info;
  info.width = 800;
  info.height = 600;
  if (!CefBrowserHost::CreateBrowser(info, client.get(), url, CefBrowserSettings(), context)) {
    CefShutdown();
    std::printf("no browser\n");
    return 4;
  }
  {
    std::unique_lock<std::mutex> lock(client->mutex);
    client->changed.wait_for(lock, testsupport::kHangGuard,
                             [&] { return client->title.find(':') != std::string::npos; });
    std::printf("title %s\n", client->title.c_str());
  }
  CefShutdown();
  std::printf("webkit processes %d\n", browsertest::WebKitChildCount());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "page") return LoadPage(argv[2], argv[3]);
  // The client's entry: CEF decides first whether this is a sub-process.
  CefEnableHighDPISupport();
  CefMainArgs mainArgs(GetModuleHandleW(nullptr));
  CefRefPtr<SimpleApp> app = new SimpleApp();
  int code = CefExecuteProcess(mainArgs, app.get(), nullptr);
  if (code < 0) {
    std::printf("browser process\n");
    return 3;
  }
  int windows = 0;
  EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&windows));
  std::printf("sub-process %d windows %d\n", code, windows);
  CefCommandLine::SwitchMap switches;
  CefCommandLine::GetGlobalCommandLine()->GetSwitches(switches);
  for (auto& [name, value] : switches)
    std::printf("%s=%s\n", name.ToString().c_str(), value.ToString().c_str());
  return code;
}
