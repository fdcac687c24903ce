// Threads, events, mutexes and waits.
//
// Every waitable object (event, thread, process) owns a file descriptor
// that turns readable when the object may have become signalled: an
// eventfd for events and threads, a pidfd for processes; a mutex has none,
// so a wait on one looks again every few milliseconds. A wait polls
// those descriptors and then takes the signal under the object's lock, so
// a wait can also watch descriptors of its own: winapi::WaitForAny below is
// what MsgWaitForMultipleObjects builds on, with a message queue's
// descriptor among the extra ones.
#pragma once

#include "winapi/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

// Starts routine(parameter) on a new thread; the handle is signalled when
// the routine has returned. CREATE_SUSPENDED is not supported (fails with
// ERROR_INVALID_PARAMETER). The stack size and attributes are ignored.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId);
DWORD GetCurrentThreadId();
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Events live in this process only; a name is ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Mutexes. A thread owns one once a wait on it returns, again and again
// (each wait counts), until as many ReleaseMutex calls; a named mutex is the
// user's, shared by all of the user's processes, and its owner's process
// ending releases it. CreateMutexW with the name of a mutex that a handle
// somewhere still holds opens that mutex and sets ERROR_ALREADY_EXISTS (the
// initial owner is then ignored); a new one sets ERROR_SUCCESS. A thread
// that ends owning a mutex holds it until its process ends (no
// WAIT_ABANDONED). Named mutexes are locks on files in a folder private to
// the user; programs started by the process never hold them.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// Waits on an event, a mutex, a thread or a process handle. WAIT_OBJECT_0
// when it is signalled (an auto-reset event is reset by the wait that takes
// it, a mutex is owned), WAIT_TIMEOUT, or WAIT_FAILED with
// ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// waitAll is not supported (WAIT_FAILED with ERROR_INVALID_PARAMETER).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                             DWORD milliseconds);

namespace winapi {

// Waits until one of the objects is signalled (WAIT_OBJECT_0 + its index;
// the earliest index wins) or one of the extra descriptors is readable
// (WAIT_OBJECT_0 + count), at most `milliseconds` (INFINITE: no limit).
DWORD WaitForAny(const HANDLE* objects, DWORD count, const int* extraFds, DWORD extraCount,
                 DWORD milliseconds);

}  // namespace winapi
