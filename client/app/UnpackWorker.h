// The one unpack at work and the finished downloads that wait in line for
// it. The worker owns the unpack thread and its job from the start to the
// hand-over, so a thread can neither outlive its job nor be joined twice.
#pragma once

#include <dui/UIString.h>
#include <windows.h>

#include <deque>
#include <memory>
#include <optional>

#include "UnpackBook.h"
#include "WorkerThreads.h"

class UnpackWorker {
 public:
  explicit UnpackWorker(ThreadStarter start = StartWorkerThread) : start_(start) {}
  UnpackWorker(const UnpackWorker&) = delete;
  UnpackWorker& operator=(const UnpackWorker&) = delete;
  // Waits for a running unpack; its job is dropped unrecorded, so an owner
  // that keeps outcomes takes it with Finish first.
  ~UnpackWorker();

  // An unpack was started and not yet handed over (its thread may have
  // ended already).
  bool Busy() const { return job_ != nullptr; }
  // Runs UnpackBookThread on job. False when it was not started (an unpack
  // is at work, or no thread could be made): the job is dropped and its
  // item waits at the head of the line, its package untouched.
  bool Start(std::unique_ptr<UnpackJob> job);
  // Waits for the running unpack's thread to end and hands its job over.
  // A job whose thread found another unpack at work did nothing: it is not
  // handed over, and its item waits at the head of the line. Null when no
  // unpack ran.
  std::unique_ptr<UnpackJob> Finish();

  // Puts item at the end of the line, unless it is the running unpack's
  // item or waits already: the poll meets such an item again and again.
  void Wait(const DuiLib::CDuiString& item);
  // Puts item at the head of the line (from where it waited, if it did):
  // its unpack could not start.
  void WaitFirst(const DuiLib::CDuiString& item);
  // Takes the head of the line; none when nothing waits.
  std::optional<DuiLib::CDuiString> TakeWaiting();

 private:
  bool AtWork(const DuiLib::CDuiString& item) const { return job_ && job_->item == item; }

  ThreadStarter start_;
  HANDLE thread_ = nullptr;
  std::unique_ptr<UnpackJob> job_;
  std::deque<DuiLib::CDuiString> waiting_;
};
