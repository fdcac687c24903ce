/*
 * Creates each thread's queue on first use and records it in a process-wide map by thread id,
 * holding only a weak reference so lookups do not keep it alive. A cross-thread call goes into the
 * target's sent deque under its mutex, then Wake signals the eventfd. The target runs the call in
 * HandleSentCalls, and Complete stores the result and wakes the sender. While it waits, the sender
 * handles calls sent to itself, so two threads calling each other keep going. At thread exit the
 * holder marks the queue dead, completes waiting calls with 0 and drops the thread's windows,
 * hooks and map entry.
 */
#include "thread_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "window_table.h"
#include "winapi/sync.h"

namespace winapi::window {
namespace {

struct ThreadRegistry {
  std::mutex mutex;
  std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

ThreadRegistry& Threads() {
  static ThreadRegistry* registry = new ThreadRegistry;  // outlives every thread's exit
  return *registry;
}

// The result is stored before done is set, so a sender that sees done reads the result. Posted
// calls have no sender to wake.
void Complete(SentCall& call, LRESULT result) {
  call.result = result;
  call.done = true;
  if (call.sender) call.sender->Wake();
}

// Owns the thread's queue; its destruction at thread exit retires the queue.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;

  QueueHolder() : queue(std::make_shared<ThreadQueue>(CurrentThreadId())) {
    ThreadRegistry& registry = Threads();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.queues[queue->threadId] = queue;
  }

  // alive is cleared under the mutex in the same step that takes the sent deque, so a later
  // CallOnThread or PostCallToThread sees a dead queue instead of queuing a call no one would run.
  ~QueueHolder() {
    std::deque<std::shared_ptr<SentCall>> abandoned;
    {
      std::lock_guard<std::mutex> lock(queue->mutex);
      queue->alive = false;
      abandoned.swap(queue->sent);
      queue->posted.clear();
      queue->timers.clear();
    }
    for (auto& call : abandoned) Complete(*call, 0);
    ForgetThreadWindows(queue->threadId);
    ForgetThreadHooks(queue->threadId);
    ThreadRegistry& registry = Threads();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.queues.erase(queue->threadId);
  }
};

thread_local int t_sentCallDepth = 0;

}  // namespace

// The eventfd is non-blocking, so draining an empty counter returns at once instead of blocking
// the owner.
ThreadQueue::ThreadQueue(DWORD id) : threadId(id), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ThreadQueue::~ThreadQueue() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

void ThreadQueue::Wake() {
  if (wakePending_.exchange(true)) return;  // the owner has not looked since the last one
  uint64_t one = 1;
  ssize_t written = write(wakeFd_, &one, sizeof one);
  (void)written;  // a full counter is still a pending wake-up
}

void ThreadQueue::DrainWakeFd() {
  uint64_t value;
  ssize_t got = read(wakeFd_, &value, sizeof value);  // non-blocking: empty is fine
  (void)got;
}

bool ThreadQueue::TakeWake() {
  if (!wakePending_.exchange(false)) return false;
  DrainWakeFd();
  return true;
}

// An EINTR retry restarts with the full timeout, so signals can stretch the total wait. A timeout
// or poll error returns false.
bool ThreadQueue::Wait(int timeoutMs, int presenterFd) {
  // A wake-up that came after the caller looked is not waited for; the
  // presenter's descriptor is still looked at.
  if (TakeWake()) timeoutMs = 0;
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {presenterFd, POLLIN, 0}};
  int count = presenterFd >= 0 ? 2 : 1;
  int ready;
  do {
    ready = poll(fds, count, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  if (fds[0].revents & POLLIN) {
    // The flag is cleared before draining, so a Wake that lands after this writes the descriptor
    // again rather than being lost.
    wakePending_.exchange(false);
    DrainWakeFd();
  }
  // A hang-up or error on the presenter's descriptor also counts as readable.
  return count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
}

DWORD CurrentThreadId() {
  static thread_local DWORD id = GetCurrentThreadId();
  return id;
}

ThreadQueue& CurrentQueue() { return *CurrentQueuePtr(); }

std::shared_ptr<ThreadQueue> CurrentQueuePtr() {
  // The holder is built on each thread's first call and destroyed at that thread's exit, which is
  // what retires the queue.
  static thread_local QueueHolder holder;
  return holder.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  ThreadRegistry& registry = Threads();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.queues.find(threadId);
  // lock() gives null once the queue has been destroyed, even while its entry is still in the map.
  return it == registry.queues.end() ? nullptr : it->second.lock();
}

// Takes one call at a time and runs it without the queue lock, so the call may queue or send
// further calls. Calls added while one runs are picked up before returning. The depth counter
// nests for calls run inside calls.
void HandleSentCalls(ThreadQueue& queue) {
  for (;;) {
    std::shared_ptr<SentCall> call;
    {
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (queue.sent.empty()) return;
      call = std::move(queue.sent.front());
      queue.sent.pop_front();
    }
    ++t_sentCallDepth;
    LRESULT result = call->task ? call->task()
                                : CallProc(call->hwnd, call->message, call->wParam, call->lParam);
    --t_sentCallDepth;
    Complete(*call, result);
  }
}

// If target is the caller's own queue, the loop below runs the call itself.
LRESULT CallOnThread(ThreadQueue& target, std::shared_ptr<SentCall> call) {
  ThreadQueue& self = CurrentQueue();
  call->sender = CurrentQueuePtr();
  {
    std::lock_guard<std::mutex> lock(target.mutex);
    if (!target.alive) return 0;
    target.sent.push_back(call);
  }
  target.Wake();
  for (;;) {
    HandleSentCalls(self);
    if (call->done) return call->result;
    // Waits without a presenter descriptor; Complete's wake of the sender ends the wait, and done
    // is checked again.
    self.Wait(-1, -1);
  }
}

// The call has no sender, so nothing waits and its result is dropped; returns false when the
// target thread has ended.
bool PostCallToThread(ThreadQueue& target, std::function<LRESULT()> task) {
  auto call = std::make_shared<SentCall>();
  call->task = std::move(task);
  {
    std::lock_guard<std::mutex> lock(target.mutex);
    if (!target.alive) return false;
    target.sent.push_back(std::move(call));
  }
  target.Wake();
  return true;
}

bool HandlingSentCall() { return t_sentCallDepth > 0; }

}  // namespace winapi::window
