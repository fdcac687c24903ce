// Timers live in the queue of the thread that owns their window (or that set
// them, for thread timers) and become WM_TIMER when the queue is otherwise idle.
#include <algorithm>
#include <atomic>

#include "message_sources.h"
#include "window_ops.h"
#include "winapi/errors.h"

namespace winapi::window {
namespace {

// Thread timer ids are shared by all threads, starting at 1 and only counting up.
std::atomic<UINT_PTR> g_nextThreadTimerId{1};

// A null hwnd means a thread timer of the calling thread. An unknown window gives null, which
// callers report as an invalid handle.
std::shared_ptr<ThreadQueue> QueueForTimer(HWND hwnd) {
  if (!hwnd) return CurrentQueuePtr();
  std::shared_ptr<Window> window = Lookup(hwnd);
  return window ? window->queue : nullptr;
}

// Rounds up to whole milliseconds so a wait does not end before the timer is due: 1500
// microseconds gives 2.
int MillisecondsUntil(Clock::time_point due, Clock::time_point now) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(due - now).count();
  return static_cast<int>((left + 999) / 1000);
}

}  // namespace

// Of the timers that pass the filter, the earliest due one wins, and a tie goes to the one first
// in the vector. Timers not yet due only set *waitMs, and only when no timer is due.
bool TakeDueTimer(ThreadQueue& queue, HWND filter, bool remove, MSG* out, int* waitMs) {
  Clock::time_point now = Clock::now();
  std::lock_guard<std::mutex> lock(queue.mutex);
  Timer* due = nullptr;
  Clock::time_point next = Clock::time_point::max();
  for (Timer& timer : queue.timers) {
    if (!PassesWindowFilter(timer.hwnd, filter)) continue;
    if (timer.due <= now) {
      if (!due || timer.due < due->due) due = &timer;
    } else {
      next = std::min(next, timer.due);
    }
  }
  if (!due) {
    *waitMs = next == Clock::time_point::max() ? -1 : MillisecondsUntil(next, now);
    return false;
  }
  *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), MessageTime(),
             PointerPosition()};
  if (remove) {
    // Ticks missed while the thread was busy are not made up for: the timer
    // fires once and its next tick stays on its period's grid.
    auto period = std::chrono::milliseconds(due->period);
    // Example: period 100 ms, due at 1000, now 1350: behind is 3, so the next due time is 1400.
    auto behind = (now - due->due) / period;
    due->due += period * (behind + 1);
  }
  return true;
}

bool IsTimerProcOf(ThreadQueue& queue, HWND hwnd, UINT_PTR id, TIMERPROC proc) {
  std::lock_guard<std::mutex> lock(queue.mutex);
  return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& timer) {
    return timer.hwnd == hwnd && timer.id == id && timer.proc == proc;
  });
}

// Only the calling thread's queue is cleaned; timers for hwnd in other threads' queues stay.
void PurgeTimers(HWND hwnd) {
  ThreadQueue& queue = CurrentQueue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                    [&](const Timer& timer) { return timer.hwnd == hwnd; }),
                     queue.timers.end());
}

}  // namespace winapi::window

using namespace winapi::window;

// Setting an existing hwnd and id pair replaces that timer and restarts it from now. For a thread
// timer, id 0 or an unknown id gets a new id, and a known id is reset in place. A window timer set
// with id 0 returns 1. The queue is woken so that a waiting thread recomputes its timeout.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
  std::shared_ptr<ThreadQueue> queue = QueueForTimer(hwnd);
  if (!queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  elapse = std::max<UINT>(elapse, USER_TIMER_MINIMUM);
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (!queue->alive) return 0;
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(), [&](const Timer& timer) {
      return timer.hwnd == hwnd && timer.id == id;
    });
    if (!hwnd && (id == 0 || existing == queue->timers.end())) {
      id = g_nextThreadTimerId++;
      existing = queue->timers.end();
    }
    Timer timer{hwnd, id, elapse, timerProc, Clock::now() + std::chrono::milliseconds(elapse)};
    if (existing != queue->timers.end()) {
      *existing = timer;
    } else {
      queue->timers.push_back(timer);
    }
  }
  queue->Wake();
  return id ? id : 1;
}

// The queue is not woken, so a thread already waiting may still wake at the removed timer's due
// time and find nothing.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> queue = QueueForTimer(hwnd);
  if (!queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(queue->mutex);
  auto it = std::find_if(queue->timers.begin(), queue->timers.end(), [&](const Timer& timer) {
    return timer.hwnd == hwnd && timer.id == id;
  });
  if (it == queue->timers.end()) return FALSE;
  queue->timers.erase(it);
  return TRUE;
}
