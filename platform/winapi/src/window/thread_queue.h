// The message queue of one thread: posted messages, calls sent from other
// threads, timers and the quit request, with an eventfd that wakes the
// thread when something arrives while it may be waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "winapi/message.h"
#include "winapi/timer.h"

namespace winapi::window {

using Clock = std::chrono::steady_clock;
class ThreadQueue;

// A message sent from another thread (or an operation on a window that must
// run on the window's thread). The sender waits until done is set; a call
// without a sender is not waited for.
struct SentCall {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<LRESULT()> task;
  LRESULT result = 0;
  std::atomic<bool> done{false};
  std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  TIMERPROC proc;
  Clock::time_point due;
};

class ThreadQueue {
 public:
  explicit ThreadQueue(DWORD threadId);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // Makes the owning thread look at its queue again. Only the first wake-up
  // after the owner last looked writes the descriptor, so a burst of posts
  // costs one system call, not one each.
  void Wake();
  // Blocks until woken or timeoutMs passed (-1: no limit); also watches the
  // presenter's descriptor when presenterFd >= 0. Returns true when the
  // presenter's descriptor became readable. Owner thread only; the caller
  // looks at its queue again after every return.
  bool Wait(int timeoutMs, int presenterFd);
  // Takes a wake-up that came since the owner last looked; true when there
  // was one, and the owner must look at its queue before it blocks on WakeFd.
  bool TakeWake();
  // Readable while a wake-up is pending, for waits that watch it with others.
  int WakeFd() const { return wakeFd_; }

  const DWORD threadId;
  std::mutex mutex;  // guards everything below but focus
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::vector<Timer> timers;
  bool quitPosted = false;
  int quitCode = 0;
  bool alive = true;
  HWND focus = nullptr;  // only the owning thread touches it

 private:
  void DrainWakeFd();

  int wakeFd_;
  // Set by the wake-up that writes the descriptor, cleared (by exchange, so
  // that the owner sees what the waker queued) when the owner takes it.
  std::atomic<bool> wakePending_{false};
};

DWORD CurrentThreadId();
// The calling thread's queue, made on first use. When the thread ends its
// windows and hooks are dropped and calls still waiting on it return 0.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueuePtr();
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);

// Runs every call that other threads sent to the calling thread.
void HandleSentCalls(ThreadQueue& queue);
// Queues a call on target's thread and waits for its result, handling calls
// sent to this thread meanwhile. 0 when the target thread has ended.
LRESULT CallOnThread(ThreadQueue& target, std::shared_ptr<SentCall> call);
// Queues a call on target's thread without waiting for it.
bool PostCallToThread(ThreadQueue& target, std::function<LRESULT()> task);
// Whether the calling thread is handling a call sent from another thread.
bool HandlingSentCall();

}  // namespace winapi::window
