// The parts of a thread's queue that GetMessageW/PeekMessageW draw from
// besides posted messages: timers, windows to repaint, mouse hooks.
#pragma once

#include "thread_queue.h"

namespace winapi::window {

// Whether a message for msgWindow passes GetMessageW's window filter
// (null: any; (HWND)-1: thread messages only; else that window or its children).
bool PassesWindowFilter(HWND msgWindow, HWND filter);
bool PassesRangeFilter(UINT message, UINT filterMin, UINT filterMax);

// The earliest due timer as a WM_TIMER message; with remove its next due
// time is set one or more whole periods on. *waitMs is set to the time
// until the next timer is due when none is (-1 when there is no timer).
bool TakeDueTimer(ThreadQueue& queue, HWND filter, bool remove, MSG* out, int* waitMs);
bool IsTimerProcOf(ThreadQueue& queue, HWND hwnd, UINT_PTR id, TIMERPROC proc);

// A visible window of the thread that has something to repaint.
bool FindPaintMessage(DWORD threadId, HWND filter, MSG* out);

// Runs the thread's mouse hooks for a mouse message taken off the queue;
// true when a hook swallowed it.
bool MouseHooksSwallow(const MSG& msg);

}  // namespace winapi::window
