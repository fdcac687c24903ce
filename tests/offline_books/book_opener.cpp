// A browser on the browser layer for the offline-book test, driven through
// its standard input, one command a line:
//   open ADDRESS       load ADDRESS (the first one creates the browser)
//   run SCRIPT         run SCRIPT in the page's main frame
//   snapshot FILE      save what the page shows as PNG
//   quit
// It reports on standard output, one event a line:
//   load-end STATUS ADDRESS | load-error CODE ADDRESS TEXT | title TEXT | snapshot ok|failed
// usage: book_opener --cache-path FOLDER   (the request context's cache folder)
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "include/cef_snapshot.h"

namespace {

std::mutex g_outputMutex;

void Report(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_outputMutex);
  std::string oneLine = line;
  for (char& c : oneLine)
    if (c == '\n' || c == '\r') c = ' ';
  std::printf("%s\n", oneLine.c_str());
  std::fflush(stdout);
}

class EventReporter : public CefClient, public CefDisplayHandler, public CefLoadHandler {
 public:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }

  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override {
    Report("title " + title.ToString());
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int httpStatusCode) override {
    Report("load-end " + std::to_string(httpStatusCode) + " " + frame->GetURL().ToString());
  }
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override {
    Report("load-error " + std::to_string(errorCode) + " " + failedUrl.ToString() + " " +
           errorText.ToString());
  }

  IMPLEMENT_REFCOUNTING(EventReporter);
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--cache-path") {
    std::fprintf(stderr, "usage: book_opener --cache-path FOLDER\n");
    return 2;
  }
  CefMainArgs mainArgs(argc, argv);
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  if (!CefInitialize(mainArgs, settings, nullptr, nullptr)) {
    std::fprintf(stderr, "book_opener: the browser layer did not start\n");
    return 1;
  }
  {
    CefRequestContextSettings contextSettings;
    contextSettings.cache_path = argv[2];
    CefRefPtr<CefRequestContext> context =
        CefRequestContext::CreateContext(contextSettings, nullptr);
    CefRefPtr<EventReporter> reporter = new EventReporter;
    CefRefPtr<CefBrowser> browser;
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
      size_t blank = line.find(' ');
      std::string command = line.substr(0, blank);
      std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
      if (command == "open" && !browser) {
        CefWindowInfo windowInfo;
        windowInfo.width = 1024;
        windowInfo.height = 768;
        browser = CefBrowserHost::CreateBrowserSync(windowInfo, reporter.get(), argument,
                                                    CefBrowserSettings(), context);
        if (!browser) Report("load-error 0 " + argument + " no browser");
      } else if (command == "open") {
        browser->GetMainFrame()->LoadURL(argument);
      } else if (command == "run" && browser) {
        browser->GetMainFrame()->ExecuteJavaScript(argument, "", 1);
      } else if (command == "snapshot" && browser) {
        Report(CefSaveBrowserSnapshot(browser, argument) ? "snapshot ok" : "snapshot failed");
      } else {
        Report("unknown " + line);
      }
    }
    if (browser) browser->GetHost()->CloseBrowser(true);
  }
  CefShutdown();
  return 0;
}
