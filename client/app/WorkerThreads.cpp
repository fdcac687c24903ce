/*
 * Makes threads with CreateThread at default security, stack size and flags.
 */
#include "WorkerThreads.h"

HANDLE StartWorkerThread(LPTHREAD_START_ROUTINE routine, LPVOID parameter) {
  return CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
}
