/*
 * Turns browser callbacks into one outcome that a waiting thread can collect. Titles, load errors
 * and the close are recorded under one mutex, and both waits share one condition variable. The
 * first ready or failed report settles the outcome, and later ones are ignored. On time-out,
 * WaitForReport returns the last title seen instead.
 */
#include "ReadyWatch.h"

namespace {

const char kReady[] = "offline-ready";
const char kFailed[] = "offline-failed";

}  // namespace

void ReadyWatch::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
  std::string text = title.ToString();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastTitle_ = text;
  }
  // rfind at position 0 matches only a prefix, so "offline-failed: quota" counts as a failure,
  // while a title that merely contains the word elsewhere does not.
  if (text == kReady)
    Finish(Outcome::Ready, text);
  else if (text.rfind(kFailed, 0) == 0)
    Finish(Outcome::Failed, "the page reports " + text);
}

void ReadyWatch::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode,
                             const CefString& errorText, const CefString& failedUrl) {
  Finish(Outcome::Failed, "loading " + failedUrl.ToString() + " failed (" +
                              std::to_string(errorCode) + "): " + errorText.ToString());
}

void ReadyWatch::OnBeforeClose(CefRefPtr<CefBrowser>) {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

void ReadyWatch::Finish(Outcome outcome, const std::string& detail) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (reported_) return;  // the first word counts
  reported_ = true;
  outcome_ = outcome;
  detail_ = detail;
  changed_.notify_all();
}

ReadyWatch::Outcome ReadyWatch::WaitForReport(std::chrono::seconds timeout, std::string& detail) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate also catches a report that arrived before this wait began.
  if (!changed_.wait_for(lock, timeout, [this] { return reported_; })) {
    detail = "the page's last title: \"" + lastTitle_ + "\"";
    return Outcome::TimedOut;
  }
  detail = detail_;
  return outcome_;
}

bool ReadyWatch::WaitForClose(std::chrono::seconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return closed_; });
}
