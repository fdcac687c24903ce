/*
 * Debug builds record the first calling thread as the UI thread and abort on a call from any other
 * thread.
 */
#include "UiThread.h"

#ifndef NDEBUG
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace DuiLib {

void CheckUiThread(const char* what) {
  static std::atomic<std::thread::id> uiThread{};
  std::thread::id self = std::this_thread::get_id();
  std::thread::id owner{};
  // Stores self only while unset. On failure owner receives the recorded thread.
  if (uiThread.compare_exchange_strong(owner, self) || owner == self) return;
  std::fprintf(stderr, "DuiLib: %s used off the UI thread\n", what);
  std::abort();
}

}  // namespace DuiLib
#endif
