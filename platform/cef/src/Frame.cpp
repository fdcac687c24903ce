// The main frame as the browser process sees it: navigation and scripts go
// to the view on the UI thread.
#include "Browser.h"
#include "UiThread.h"

namespace cef_layer {
namespace {

// The only frame a browser has. It holds a counted reference to its BrowserImpl, so the browser
// lives as long as any handle to this frame. Queries answer at once on the caller's thread. Loads
// and scripts are posted to the UI thread instead.
class MainFrameImpl : public CefFrame {
 public:
  explicit MainFrameImpl(BrowserImpl* browser) : browser_(browser) {}

  bool IsValid() override { return browser_->Created(); }
  void LoadURL(const CefString& url) override {
    // The text is copied into std::string before posting, and the browser reference is captured,
    // because the caller's CefString may be gone when the task runs. The capture also keeps the
    // browser alive until the task is done.
    CefRefPtr<BrowserImpl> browser = browser_;
    std::string address = url.ToString();
    PostToUi([browser, address] { browser->LoadUrl(address); });
  }
  void LoadString(const CefString& string_val, const CefString& url) override {
    CefRefPtr<BrowserImpl> browser = browser_;
    std::string html = string_val.ToString(), base = url.ToString();
    PostToUi([browser, html, base] { browser->LoadHtml(html, base); });
  }
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int) override {
    CefRefPtr<BrowserImpl> browser = browser_;
    std::string script = code.ToString(), source = script_url.ToString();
    PostToUi([browser, script, source] { browser->RunScript(script, source); });
  }
  // There is a single frame per browser, so it is always the main and focused one, with no name
  // and no parent.
  bool IsMain() override { return true; }
  bool IsFocused() override { return true; }
  CefString GetName() override { return CefString(); }
  // Uses the browser's identifier, as frame and browser map one to one.
  int64_t GetIdentifier() override { return browser_->GetIdentifier(); }
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return browser_->Url(); }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }

 private:
  CefRefPtr<BrowserImpl> browser_;
  IMPLEMENT_REFCOUNTING(MainFrameImpl);
};

}  // namespace

// Makes a new frame object on each call, each sharing the same browser.
CefRefPtr<CefFrame> MakeMainFrame(BrowserImpl* browser) { return new MainFrameImpl(browser); }

}  // namespace cef_layer
