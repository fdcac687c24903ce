// The browser client of a recording: hears the book page's report, given
// through its title, that the book is stored for offline use ("offline-ready")
// or why not ("offline-failed: ..."), and a failed load of the page.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "include/cef_client.h"

class ReadyWatch : public CefClient,
                   public CefDisplayHandler,
                   public CefLoadHandler,
                   public CefLifeSpanHandler {
 public:
  enum class Outcome { Ready, Failed, TimedOut };

  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }

  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // Waits for the page's report; on failure or time-out, detail says what
  // happened (the page's last title when it never reported).
  Outcome WaitForReport(std::chrono::seconds timeout, std::string& detail);
  // Waits until the browser has closed; false after the time-out.
  bool WaitForClose(std::chrono::seconds timeout);

 private:
  void Finish(Outcome outcome, const std::string& detail);

  std::mutex mutex_;
  std::condition_variable changed_;
  bool reported_ = false;
  bool closed_ = false;
  Outcome outcome_ = Outcome::TimedOut;
  std::string detail_;
  std::string lastTitle_;

  IMPLEMENT_REFCOUNTING(ReadyWatch);
};
