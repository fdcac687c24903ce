// Other processes: the process snapshot, opening and ending processes.
// The snapshot lists the user's running processes from /proc; a process's
// name is the file name it was started under as the kernel keeps it (so a
// program started through the link "aria2c.exe" is "aria2c.exe"). Ended
// processes that are not yet reaped (zombies) are left out.
#pragma once

#include "winapi/types.h"

#define TH32CS_SNAPPROCESS 0x00000002

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define SYNCHRONIZE 0x00100000
#define PROCESS_ALL_ACCESS 0x001FFFFF

typedef struct tagPROCESSENTRY32W {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  WCHAR szExeFile[MAX_PATH];
} PROCESSENTRY32W, *LPPROCESSENTRY32W;

// Only TH32CS_SNAPPROCESS; the process id is ignored.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// dwSize must be set to sizeof(PROCESSENTRY32W). FALSE with
// ERROR_NO_MORE_FILES after the last entry.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

// A handle to a running process of the user, for waiting and ending.
// ERROR_INVALID_PARAMETER when there is no such process,
// ERROR_ACCESS_DENIED when it belongs to someone else.
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// Ends the process at once (SIGKILL); the exit code is not passed on.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetCurrentProcessId();
