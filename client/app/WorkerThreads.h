// How the client makes its worker threads (unpacks, package deletions). The
// owners take the starter as a parameter, so a test can hand them one that
// cannot make a thread, as a machine out of threads or memory would.
#pragma once

#include <windows.h>

// A new thread running routine(parameter) with the default stack; null when
// none could be made.
using ThreadStarter = HANDLE (*)(LPTHREAD_START_ROUTINE routine, LPVOID parameter);

HANDLE StartWorkerThread(LPTHREAD_START_ROUTINE routine, LPVOID parameter);
