// Sending, posting and retrieving messages.
#include <algorithm>

#include "message_sources.h"
#include "presenter_hook.h"
#include "window_ops.h"
#include "window_registry.h"
#include "winapi/errors.h"
#include "winapi/input.h"

namespace winapi::window {
namespace {

// Filter value that selects only messages posted with no window, that is, thread messages.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(-1);

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Each message is stamped with the tick count and pointer position at the moment it is made.
  return MSG{hwnd, message, wParam, lParam, MessageTime(), PointerPosition()};
}

bool PostTo(ThreadQueue& queue, const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    // A queue that is no longer alive refuses the post, and false is returned.
    if (!queue.alive) return false;
    queue.posted.push_back(msg);
  }
  queue.Wake();
  return true;
}

bool TakePosted(ThreadQueue& queue, HWND filter, UINT filterMin, UINT filterMax, bool remove,
                MSG* out) {
  std::lock_guard<std::mutex> lock(queue.mutex);
  // Scans oldest first and returns the first message that passes both filters, so skipped messages
  // stay queued in order. Messages whose window no longer exists are dropped along the way, even
  // when peeking.
  for (auto it = queue.posted.begin(); it != queue.posted.end();) {
    if (it->hwnd && !IsWindow(it->hwnd)) {
      it = queue.posted.erase(it);  // posted while its window was being destroyed
      continue;
    }
    if (!PassesRangeFilter(it->message, filterMin, filterMax) || !PassesWindowFilter(it->hwnd, filter)) {
      ++it;
      continue;
    }
    *out = *it;
    if (remove) queue.posted.erase(it);
    return true;
  }
  return false;
}

bool TakeQuit(ThreadQueue& queue, bool remove, MSG* out) {
  std::lock_guard<std::mutex> lock(queue.mutex);
  if (!queue.quitPosted) return false;
  *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
  if (remove) queue.quitPosted = false;
  return true;
}

enum class Block { No, Yes };

// Display events that the presenter has already read ahead would not wake
// the wait on its descriptor; they are handed out before blocking. True when
// there were some.
bool DispatchQueuedDisplayEvents(int presenterFd) {
  if (presenterFd < 0) return false;
  WindowPresenter* presenter = GetWindowPresenter();
  if (!presenter || !presenter->HasQueuedEvents()) return false;
  presenter->DispatchEvents();
  return true;
}

// The common core of GetMessageW and PeekMessageW.
bool Retrieve(MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove, Block block) {
  ThreadQueue& queue = CurrentQueue();
  bool polledOnce = false;
  for (;;) {
    HandleSentCalls(queue);
    if (TakePosted(queue, filter, filterMin, filterMax, remove, out)) {
      // A mouse message swallowed by a WH_MOUSE hook is dropped and the search continues. Peeking
      // leaves both the hooks and the key state untouched.
      if (remove && out->hwnd && IsMouseMessage(out->message) && MouseHooksSwallow(*out)) continue;
      // Key state follows removed key messages, so GetKeyState matches what the thread has taken.
      if (remove) FollowKeyMessage(*out);
      return true;
    }
    if (TakeQuit(queue, remove, out)) return true;
    // -1 means wait without limit; TakeDueTimer may lower it, and a non-blocking call sets it to 0
    // below.
    int waitMs = -1;
    if (PassesRangeFilter(WM_PAINT, filterMin, filterMax) &&
        FindPaintMessage(queue.threadId, filter, out))
      return true;
    if (PassesRangeFilter(WM_TIMER, filterMin, filterMax) &&
        TakeDueTimer(queue, filter, remove, out, &waitMs))
      return true;
    // A non-blocking call makes one pass, one zero-timeout wait to pick up display events, and one
    // more pass before returning false.
    if (block == Block::No) {
      if (polledOnce) return false;
      polledOnce = true;
      waitMs = 0;
    }
    const int presenterFd = PresenterFdFor(queue.threadId);
    if (DispatchQueuedDisplayEvents(presenterFd)) continue;
    if (queue.Wait(waitMs, presenterFd)) {
      if (WindowPresenter* presenter = GetWindowPresenter()) presenter->DispatchEvents();
    }
  }
}

// Whether GetMessageW would return at once (sent calls count too).
bool HasInput(ThreadQueue& queue) {
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (!queue.posted.empty() || !queue.sent.empty() || queue.quitPosted) return true;
  }
  MSG msg;
  int waitMs;
  // Only peeks: no timer is taken and no window filter is applied.
  return FindPaintMessage(queue.threadId, nullptr, &msg) ||
         TakeDueTimer(queue, nullptr, false, &msg, &waitMs);
}

}  // namespace

bool PassesWindowFilter(HWND msgWindow, HWND filter) {
  if (!filter) return true;
  if (filter == kThreadMessagesOnly) return msgWindow == nullptr;
  if (msgWindow == filter) return true;
  std::lock_guard<std::mutex> lock(Table().mutex);
  // Otherwise the message passes when its window is a descendant of the filter window, checked
  // under the table lock.
  return IsDescendantLocked(filter, msgWindow);
}

bool PassesRangeFilter(UINT message, UINT filterMin, UINT filterMax) {
  // 0 and 0 mean no range filter; otherwise the range is inclusive, so min 5 and max 5 take only
  // message 5.
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

void PurgeQueuedMessages(HWND hwnd) {
  // Only the calling thread's queue is purged.
  std::shared_ptr<ThreadQueue> queue = CurrentQueuePtr();
  std::lock_guard<std::mutex> lock(queue->mutex);
  queue->posted.erase(std::remove_if(queue->posted.begin(), queue->posted.end(),
                                     [&](const MSG& msg) { return msg.hwnd == hwnd; }),
                      queue->posted.end());
}

}  // namespace winapi::window

using namespace winapi::window;

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> window = Lookup(hwnd);
  if (!window) {
    // A live window of another process gets ERROR_ACCESS_DENIED, and any other unknown handle gets
    // ERROR_INVALID_WINDOW_HANDLE. Either way the result is 0.
    SetLastError(IsRemoteHandle(hwnd) && IsWindow(hwnd) ? ERROR_ACCESS_DENIED
                                                        : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // On the owning thread, the procedure is called directly. Otherwise the call is handed to the
  // owner's queue, and CallOnThread supplies the result.
  if (window->threadId == CurrentThreadId()) return CallProc(hwnd, message, wParam, lParam);
  auto call = std::make_shared<SentCall>();
  call->hwnd = hwnd;
  call->message = message;
  call->wParam = wParam;
  call->lParam = lParam;
  return CallOnThread(*window->queue, std::move(call));
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window posts a thread message to the calling thread's own queue.
  if (!hwnd) return PostTo(CurrentQueue(), MakeMessage(nullptr, message, wParam, lParam));
  if (IsRemoteHandle(hwnd)) {
    // Windows of other processes are posted to through PostRemoteMessage.
    if (PostRemoteMessage(hwnd, message, wParam, lParam)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::shared_ptr<Window> window = Lookup(hwnd);
  if (!window || !PostTo(*window->queue, MakeMessage(hwnd, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue = QueueOfThread(threadId);
  // An unknown thread and a queue that is no longer alive both give ERROR_INVALID_THREAD_ID.
  if (!queue || !PostTo(*queue, MakeMessage(nullptr, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& queue = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Only a flag and a code are kept, so posting quit twice leaves a single WM_QUIT with the
    // latest code.
    queue.quitPosted = true;
    queue.quitCode = exitCode;
  }
  queue.Wake();
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // -1 is the thread-messages-only filter and is accepted without being a window.
  if (!msg || (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd))) {
    SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return -1;
  }
  Retrieve(msg, hwnd, filterMin, filterMax, true, Block::Yes);
  // A blocking Retrieve returns only with a message, so the result is FALSE only for WM_QUIT.
  return msg->message != WM_QUIT;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  // Without PM_REMOVE the message stays queued; the result tells whether one was found.
  return Retrieve(msg, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE, Block::No);
}

BOOL WaitMessage() {
  return MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, 0) == WAIT_OBJECT_0;
}

DWORD GetQueueStatus(UINT flags) {
  ThreadQueue& queue = CurrentQueue();
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    for (const MSG& msg : queue.posted) {
      if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) status |= QS_KEY;
      else if (msg.message == WM_MOUSEMOVE) status |= QS_MOUSEMOVE;
      else if (IsMouseMessage(msg.message)) status |= QS_MOUSEBUTTON;
      else status |= QS_POSTMESSAGE;
    }
    if (!queue.sent.empty()) status |= QS_SENDMESSAGE;
    if (queue.quitPosted) status |= QS_POSTMESSAGE;
  }
  MSG msg;
  int waitMs;
  if (FindPaintMessage(queue.threadId, nullptr, &msg)) status |= QS_PAINT;
  if (TakeDueTimer(queue, nullptr, false, &msg, &waitMs)) status |= QS_TIMER;
  status &= flags;
  // The found bits are placed in both the high and the low word.
  return (status << 16) | status;
}

BOOL InSendMessage() { return HandlingSentCall(); }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask,
                                     waitAll ? MWMO_WAITALL : 0);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD,
                                  DWORD flags) {
  // Waiting for all handles is refused, as is a nonzero count with no handles.
  if ((flags & MWMO_WAITALL) || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  ThreadQueue& queue = CurrentQueue();
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (count) {
      // Handles are checked first with a zero timeout, so a signalled handle is reported before
      // queued input.
      DWORD signalled = winapi::WaitForAny(handles, count, nullptr, 0, 0);
      if (signalled != WAIT_TIMEOUT) return signalled;
    }
    // Input is reported as WAIT_OBJECT_0 + count, one past the last handle.
    if (HasInput(queue)) return WAIT_OBJECT_0 + count;
    int waitMs = -1;
    MSG msg;
    TakeDueTimer(queue, nullptr, false, &msg, &waitMs);
    if (milliseconds != INFINITE) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return WAIT_TIMEOUT;
      // The wait is bounded by the next timer and by the time left; for example, a timer due in 50
      // ms with 30 ms left gives 30.
      waitMs = waitMs < 0 ? static_cast<int>(left) : std::min<int>(waitMs, static_cast<int>(left));
    }
    if (queue.TakeWake()) continue;  // look again before blocking on the descriptor
    int presenterFd = PresenterFdFor(queue.threadId);
    if (DispatchQueuedDisplayEvents(presenterFd)) continue;
    // The wait wakes on the handles, on the queue's wake descriptor, or on the display connection
    // when there is one.
    int fds[2] = {queue.WakeFd(), presenterFd};
    DWORD woken = winapi::WaitForAny(handles, count, fds, presenterFd >= 0 ? 2 : 1,
                                     waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs));
    // A signalled handle or a failure ends the call. A wakeup from the descriptors loops back to
    // look at the queue again.
    if (woken == WAIT_FAILED || woken < WAIT_OBJECT_0 + count) return woken;
    if (woken == WAIT_OBJECT_0 + count && queue.Wait(0, presenterFd)) {
      if (winapi::WindowPresenter* presenter = winapi::GetWindowPresenter()) presenter->DispatchEvents();
    }
  }
}

BOOL TranslateMessage(const MSG* msg) {
  // Only key-down messages are translated, and any of them returns TRUE even when the key types no
  // character.
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  char16_t character = winapi::window::CharacterOfKey(static_cast<int>(msg->wParam));
  if (character) {
    UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    ThreadQueue& queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    // The character comes before anything posted after the key.
    queue.posted.push_front(MSG{msg->hwnd, charMessage, character, msg->lParam, msg->time, msg->pt});
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A WM_TIMER message whose lParam is set carries a timer procedure, which is called instead of
  // the window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // Only a procedure this thread's timer really has is called.
    if (!IsTimerProcOf(CurrentQueue(), msg->hwnd, msg->wParam, proc)) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, MessageTime());
    return 0;
  }
  // Thread messages have no window procedure, so they are not dispatched.
  if (!msg->hwnd) return 0;
  std::shared_ptr<Window> window = Lookup(msg->hwnd);
  // A message is dispatched only on the thread that owns its window.
  if (!window || window->threadId != CurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
