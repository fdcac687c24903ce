/*
 * Keeps the one unpack thread together with its job until Finish joins the thread, plus a deque of
 * items waiting their turn. A start that fails, or a thread that found another unpack at work,
 * puts its item back at the head of the line.
 */
#include "UnpackWorker.h"

#include <algorithm>

using DuiLib::CDuiString;

UnpackWorker::~UnpackWorker() { Finish(); }

bool UnpackWorker::Start(std::unique_ptr<UnpackJob> job) {
  // While Busy, start_ is not called; the null handle then takes the same path as a failed start.
  HANDLE thread = Busy() ? nullptr : start_(UnpackBookThread, job.get());
  if (!thread) {
    WaitFirst(job->item);
    return false;
  }
  thread_ = thread;
  job_ = std::move(job);
  return true;
}

std::unique_ptr<UnpackJob> UnpackWorker::Finish() {
  if (!Busy()) return nullptr;
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  std::unique_ptr<UnpackJob> job = std::move(job_);
  if (job->unpacked) return job;
  WaitFirst(job->item);
  return nullptr;
}

void UnpackWorker::Wait(const CDuiString& item) {
  if (AtWork(item)) return;
  if (std::find(waiting_.begin(), waiting_.end(), item) == waiting_.end()) waiting_.push_back(item);
}

void UnpackWorker::WaitFirst(const CDuiString& item) {
  if (AtWork(item)) return;
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), item), waiting_.end());
  waiting_.push_front(item);
}

std::optional<CDuiString> UnpackWorker::TakeWaiting() {
  if (waiting_.empty()) return std::nullopt;
  CDuiString item = waiting_.front();
  waiting_.pop_front();
  return item;
}
