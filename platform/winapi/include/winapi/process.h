// Starting programs. Programs start by fork/exec with an argument vector;
// no shell ever runs. Arguments that are absolute paths on a mapped drive,
// alone or after the "=" of an option, are handed over in POSIX form.
#pragma once

#include "winapi/showcmd.h"
#include "winapi/types.h"

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_NO_WINDOW 0x08000000
#define DETACHED_PROCESS 0x00000008

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

void GetStartupInfoW(LPSTARTUPINFOW startupInfo);

// applicationName names the program (either path form); when it is null the
// first word of commandLine does. The command line is split by the Windows
// rules; its first word becomes the new program's argv[0]. Standard input is
// /dev/null; with CREATE_NO_WINDOW the output goes to /dev/null as well, as
// a hidden program on Windows has no console to write to. Handles are never
// inherited. On failure: FALSE and GetLastError (2 for a missing program).
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);

BOOL CloseHandle(HANDLE handle);

// The command line this program was started with. A program started by
// CreateProcessW or ShellExecuteW of this layer gets the starter's text back
// exactly (blanks, quotes and all); one started otherwise gets its argument
// words, each quoted as the Windows rules need, behind its quoted path.
LPWSTR GetCommandLineW();
