// book-recorder --url ADDRESS --cache-path FOLDER [--timeout SECONDS]
//
// Opens ADDRESS (a book page, with "record" in its query) in the browser layer
// with FOLDER as the request context's cache folder, waits until the page
// reports that the book is stored for offline use, and shuts the layer down,
// so FOLDER holds a book package ready to be packed. Exit status 0 when the
// book is stored, 1 when it failed or timed out (the reason on standard
// error), 2 for a wrong command line.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ReadyWatch.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_request_context.h"

namespace {

struct Options {
  std::string url;
  std::string cachePath;
  long timeoutSeconds = 60;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--url") {
      options.url = value;
    } else if (name == "--cache-path") {
      options.cachePath = value;
    } else if (name == "--timeout") {
      char* end = nullptr;
      options.timeoutSeconds = std::strtol(value.c_str(), &end, 10);
      if (*end || options.timeoutSeconds <= 0) return false;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.url.empty() && !options.cachePath.empty();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "book-recorder: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: book-recorder --url ADDRESS --cache-path FOLDER "
                 "[--timeout SECONDS]\n");
    return 2;
  }
  struct stat folder {};
  if (stat(options.cachePath.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    return Fail("no folder " + options.cachePath);

  CefMainArgs mainArgs(argc, argv);
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  if (!CefInitialize(mainArgs, settings, nullptr, nullptr))
    return Fail("the browser layer did not start (no display?)");

  int status = 0;
  {
    CefRequestContextSettings contextSettings;
    contextSettings.cache_path = options.cachePath;
    CefRefPtr<CefRequestContext> context =
        CefRequestContext::CreateContext(contextSettings, nullptr);
    CefRefPtr<ReadyWatch> watch = new ReadyWatch;
    CefWindowInfo windowInfo;  // no parent: offscreen
    CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(
        windowInfo, watch.get(), options.url, CefBrowserSettings(), context);
    if (!browser) {
      status = Fail("no browser could be created");
    } else {
      std::string detail;
      switch (watch->WaitForReport(std::chrono::seconds(options.timeoutSeconds), detail)) {
        case ReadyWatch::Outcome::Ready:
          break;
        case ReadyWatch::Outcome::Failed:
          status = Fail(options.url + ": " + detail);
          break;
        case ReadyWatch::Outcome::TimedOut:
          status = Fail(options.url + ": no report within " +
                        std::to_string(options.timeoutSeconds) + " s (" + detail + ")");
          break;
      }
      // The browser goes before the layer does, as in the client.
      browser->GetHost()->CloseBrowser(true);
      watch->WaitForClose(std::chrono::seconds(10));
    }
  }
  CefShutdown();
  return status;
}
