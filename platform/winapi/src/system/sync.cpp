/*
 * Windows events and threads become handle objects that one wait routine serves, alongside raw
 * descriptors. SignalFlag pairs a flag with a nonblocking eventfd so poll reports readiness
 * exactly while the flag is set. EventObject and ThreadObject each guard one such flag with their
 * own mutex and answer Waitable's WaitFd and TryTake. WaitForAny looks up every handle, polls all
 * descriptors, and after each wake asks the objects in index order to take their signal, which is
 * where an auto-reset event is consumed. CreateThread returns only after the new thread has
 * reported its id.
 */
#include "winapi/sync.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "waitable.h"
#include "winapi/errors.h"
#include "winapi/timing.h"

namespace winapi {
namespace {

// A flag with an eventfd that is readable exactly while the flag is set.
class SignalFlag {
 public:
  // The counter starts at 0; if eventfd fails, fd_ is -1 and valid() reports it, which both Create
  // functions check.
  SignalFlag() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~SignalFlag() {
    if (fd_ >= 0) close(fd_);
  }
  SignalFlag(const SignalFlag&) = delete;
  SignalFlag& operator=(const SignalFlag&) = delete;

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Both with the owner's lock held.
  void Set() {
    // The set_ guard keeps the counter at 0 or 1, so a repeated Set cannot leave the descriptor
    // readable after the single read in Clear.
    if (set_) return;
    set_ = true;
    uint64_t one = 1;
    (void)!write(fd_, &one, sizeof one);
  }
  void Clear() {
    if (!set_) return;
    set_ = false;
    uint64_t drained;
    (void)!read(fd_, &drained, sizeof drained);
  }
  bool isSet() const { return set_; }

 private:
  int fd_;
  bool set_ = false;
};

class EventObject : public Waitable {
 public:
  EventObject(bool manualReset, bool initialState) : manualReset_(manualReset) {
    if (initialState) flag_.Set();
  }
  bool valid() const { return flag_.valid(); }
  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    flag_.Set();
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    flag_.Clear();
  }
  int WaitFd() override { return flag_.fd(); }
  // For an auto-reset event the first successful TryTake clears the flag under the lock, so one
  // Set lets only one wait return for it.
  bool TryTake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!flag_.isSet()) return false;
    if (!manualReset_) flag_.Clear();
    return true;
  }

 private:
  const bool manualReset_;
  std::mutex mutex_;
  SignalFlag flag_;
};

class ThreadObject : public Waitable {
 public:
  bool valid() const { return ended_.valid(); }
  void Finish(DWORD exitCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    exitCode_ = exitCode;
    ended_.Set();
  }
  DWORD exitCode() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_.isSet() ? exitCode_ : STILL_ACTIVE;
  }
  int WaitFd() override { return ended_.fd(); }
  // Never clears the flag: an ended thread stays signalled for every later wait.
  bool TryTake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_.isSet();
  }

 private:
  std::mutex mutex_;
  SignalFlag ended_;
  DWORD exitCode_ = 0;
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// How long a wait for an object without a descriptor sleeps between looks.
const int kPollIntervalMs = 10;

}  // namespace

// Returns WAIT_OBJECT_0 + i for the first signalled handle (the lowest index wins), WAIT_OBJECT_0
// + count when one of extraFds is ready, WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
// Readiness of an extra descriptor is not consumed here.
DWORD WaitForAny(const HANDLE* objects, DWORD count, const int* extraFds, DWORD extraCount,
                 DWORD milliseconds) {
  if ((count > 0 && !objects) || (extraCount > 0 && !extraFds) || count > MAXIMUM_WAIT_OBJECTS ||
      count + extraCount == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The wait holds the objects, so closing a handle meanwhile is harmless.
  std::vector<std::shared_ptr<Waitable>> waitables;
  std::vector<pollfd> fds;
  bool mustPoll = false;
  for (DWORD i = 0; i < count; ++i) {
    auto waitable = LookupHandleAs<Waitable>(objects[i]);
    if (!waitable) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    int fd = waitable->WaitFd();
    // An object without a descriptor puts -1 in the poll set, which poll skips, so its state is
    // seen only by calling TryTake every kPollIntervalMs.
    if (fd < 0) mustPoll = true;
    fds.push_back({fd, POLLIN, 0});
    waitables.push_back(std::move(waitable));
  }
  for (DWORD i = 0; i < extraCount; ++i) fds.push_back({extraFds[i], POLLIN, 0});

  // With milliseconds 0 the deadline is already reached: the objects are tried once, then the loop
  // ends with WAIT_TIMEOUT.
  ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    for (DWORD i = 0; i < count; ++i)
      if (waitables[i]->TryTake()) return WAIT_OBJECT_0 + i;
    int timeout = -1;
    if (milliseconds != INFINITE) {
      ULONGLONG now = GetTickCount64();
      if (now >= deadline) break;
      timeout = static_cast<int>(deadline - now);
    }
    // Example: 730 ms left with a descriptorless object gives a 10 ms poll; without one, poll
    // waits the full 730 ms.
    if (mustPoll && (timeout < 0 || timeout > kPollIntervalMs)) timeout = kPollIntervalMs;
    int ready = poll(fds.data(), fds.size(), timeout);
    // EINTR just runs the loop again, with the time left recomputed.
    if (ready < 0 && errno != EINTR) {
      SetLastError(ErrorFromErrno(errno));
      return WAIT_FAILED;
    }
    // Any revents counts, error or hangup included; the objects are checked again first so a
    // handle signalled at the same moment still wins.
    for (DWORD i = 0; i < extraCount; ++i)
      if (fds[count + i].revents) {
        for (DWORD k = 0; k < count; ++k)
          if (waitables[k]->TryTake()) return WAIT_OBJECT_0 + k;
        return WAIT_OBJECT_0 + count;
      }
  }
  return WAIT_TIMEOUT;
}

}  // namespace winapi

using namespace winapi;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
  auto event = std::make_shared<EventObject>(manualReset, initialState);
  if (!event->valid()) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  return RegisterHandle(std::move(event));
}

BOOL SetEvent(HANDLE handle) {
  auto event = LookupHandleAs<EventObject>(handle);
  if (!event) return Fail(ERROR_INVALID_HANDLE);
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = LookupHandleAs<EventObject>(handle);
  if (!event) return Fail(ERROR_INVALID_HANDLE);
  event->Reset();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  return WaitForAny(&object, 1, nullptr, 0, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                             DWORD milliseconds) {
  if (waitAll || count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return WaitForAny(objects, count, nullptr, 0, milliseconds);
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
  if (!routine || (creationFlags & CREATE_SUSPENDED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  if (!thread->valid()) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  std::promise<DWORD> started;
  std::future<DWORD> id = started.get_future();
  try {
    // The lambda holds its own shared_ptr, so the thread object stays alive until the routine
    // returns even if the handle goes away; the detached thread records the return value through
    // Finish.
    std::thread([thread, routine, parameter, started = std::move(started)]() mutable {
      started.set_value(GetCurrentThreadId());
      thread->Finish(routine(parameter));
    }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Blocks until the new thread has run set_value, so the id returned is the new thread's own.
  DWORD tid = id.get();
  if (threadId) *threadId = tid;
  return RegisterHandle(std::move(thread));
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = LookupHandleAs<ThreadObject>(handle);
  if (!thread || !exitCode) return Fail(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  *exitCode = thread->exitCode();
  return TRUE;
}
