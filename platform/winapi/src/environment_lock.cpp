/*
 * Hands out one process-wide mutex, created on first use.
 */
#include "environment_lock.h"

namespace winapi {

std::mutex& EnvironmentMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace winapi
