// Time and pauses. The tick counters are milliseconds of the monotonic clock
// and wrap around at 2^32, as on Windows.
#pragma once

#include "winapi/types.h"

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// The multimedia timer: the same counter as GetTickCount.
DWORD timeGetTime();
