// WH_MOUSE hook chains. The chain that runs on a thread is fixed when it
// starts, so hooks (un)installed meanwhile do not disturb it; CallNextHookEx
// finds its place from the thread's running chain, not from its argument.
#include <algorithm>
#include <atomic>
#include <vector>

#include "message_sources.h"
#include "window_ops.h"
#include "winapi/errors.h"
#include "winapi/hook.h"
#include "winapi/message.h"

namespace winapi::window {
namespace {

// One installed hook, shared between the table and any chain already running. removed tells such a
// chain to skip the hook once it has been unhooked.
struct Hook {
  HHOOK handle;
  HOOKPROC proc;
  DWORD threadId;  // 0: every thread
  std::atomic<bool> removed{false};
};
using Chain = std::vector<std::shared_ptr<Hook>>;

struct HookTable {
  std::mutex mutex;
  Chain hooks;  // oldest first
  // Handles count up by 4 from this start, so each hook installed in the process gets a distinct
  // handle.
  uintptr_t nextHandle = 0x20000;
};

HookTable& Hooks() {
  // The table is allocated on first use and never deleted, so no destructor runs for it.
  static HookTable* table = new HookTable;
  return *table;
}

struct RunningChain {
  Chain chain;  // newest first
  // Index of the hook currently being called in chain; CallNextHookEx continues from the one after
  // it.
  size_t position;
};
// A per-thread stack of running chains. A hook that causes another chain run on the same thread
// pushes a new entry, and CallNextHookEx always works on the innermost one.
thread_local std::vector<RunningChain> t_running;

Chain ChainForThread(DWORD threadId) {
  HookTable& table = Hooks();
  std::lock_guard<std::mutex> lock(table.mutex);
  Chain chain;
  // The table is stored oldest first, so walking it backwards makes the newest hook run first.
  // Global hooks (thread 0) join every thread's chain.
  for (auto it = table.hooks.rbegin(); it != table.hooks.rend(); ++it) {
    if ((*it)->threadId == threadId || (*it)->threadId == 0) chain.push_back(*it);
  }
  return chain;
}

// Calls the first live hook at or after `from` in the innermost running chain.
LRESULT CallFrom(size_t from, int code, WPARAM wParam, LPARAM lParam) {
  size_t depth = t_running.size() - 1;
  for (size_t i = from; i < t_running[depth].chain.size(); ++i) {
    std::shared_ptr<Hook> hook = t_running[depth].chain[i];
    if (hook->removed) continue;
    // position is set to i for the duration of the call and restored afterwards, so a nested
    // CallNextHookEx from this hook continues after it.
    size_t saved = t_running[depth].position;
    t_running[depth].position = i;
    LRESULT result = hook->proc(code, wParam, lParam);
    t_running[depth].position = saved;
    return result;
  }
  // When no live hook remains, the result is 0, meaning the message is not swallowed.
  return 0;
}

LRESULT RunChain(int code, WPARAM wParam, LPARAM lParam) {
  Chain chain = ChainForThread(CurrentThreadId());
  if (chain.empty()) return 0;
  t_running.push_back(RunningChain{std::move(chain), 0});
  LRESULT result = CallFrom(0, code, wParam, lParam);
  t_running.pop_back();
  return result;
}

}  // namespace

bool MouseHooksSwallow(const MSG& msg) {
  MOUSEHOOKSTRUCT info{};
  info.hwnd = msg.hwnd;
  info.wHitTestCode = HTCLIENT;
  info.pt = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  // Wheel messages carry screen coordinates already, the others client ones.
  if (msg.message != WM_MOUSEWHEEL && msg.message != WM_MOUSEHWHEEL) ClientToScreen(msg.hwnd, &info.pt);
  return winapi::CallMouseHooks(msg.message, &info);
}

void ForgetThreadHooks(DWORD threadId) {
  HookTable& table = Hooks();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.hooks.erase(std::remove_if(table.hooks.begin(), table.hooks.end(),
                                   [&](const std::shared_ptr<Hook>& hook) {
                                     if (hook->threadId != threadId) return false;
                                     // Marking the hook removed stops chains that already hold a
                                     // copy from calling it.
                                     hook->removed = true;
                                     return true;
                                   }),
                    table.hooks.end());
}

}  // namespace winapi::window

using namespace winapi::window;

namespace winapi {
bool CallMouseHooks(UINT message, MOUSEHOOKSTRUCT* info) {
  // A nonzero result from the chain means the message is swallowed.
  return RunChain(HC_ACTION, message, reinterpret_cast<LPARAM>(info)) != 0;
}
}  // namespace winapi

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (idHook != WH_MOUSE || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HookTable& table = Hooks();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto hook = std::make_shared<Hook>();
  hook->handle = reinterpret_cast<HHOOK>(table.nextHandle);
  table.nextHandle += 4;
  hook->proc = proc;
  hook->threadId = threadId;
  table.hooks.push_back(hook);
  return hook->handle;
}

BOOL UnhookWindowsHookEx(HHOOK handle) {
  HookTable& table = Hooks();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = std::find_if(table.hooks.begin(), table.hooks.end(),
                         [&](const std::shared_ptr<Hook>& hook) { return hook->handle == handle; });
  if (it == table.hooks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  (*it)->removed = true;
  table.hooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  if (t_running.empty()) return 0;
  // The handle argument is ignored; the next hook is found from the innermost running chain.
  // Outside any chain, the result is 0.
  return CallFrom(t_running.back().position + 1, code, wParam, lParam);
}
