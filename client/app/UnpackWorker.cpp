#include "UnpackWorker.h"

#include <algorithm>

using DuiLib::CDuiString;

UnpackWorker::~UnpackWorker() { Finish(); }

bool UnpackWorker::Start(std::unique_ptr<UnpackJob> job) {
  if (Busy()) return false;
  HANDLE thread = CreateThread(nullptr, 0, UnpackBookThread, job.get(), 0, nullptr);
  if (!thread) return false;
  thread_ = thread;
  job_ = std::move(job);
  return true;
}

std::unique_ptr<UnpackJob> UnpackWorker::Finish() {
  if (!Busy()) return nullptr;
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  return std::move(job_);
}

void UnpackWorker::Wait(const CDuiString& item) {
  if (job_ && job_->item == item) return;
  if (std::find(waiting_.begin(), waiting_.end(), item) == waiting_.end()) waiting_.push_back(item);
}

void UnpackWorker::WaitFirst(const CDuiString& item) { waiting_.push_front(item); }

std::optional<CDuiString> UnpackWorker::TakeWaiting() {
  if (waiting_.empty()) return std::nullopt;
  CDuiString item = waiting_.front();
  waiting_.pop_front();
  return item;
}
