/*
 * Walks a snapshot of all processes and terminates each one whose executable name matches the
 * client's exactly.
 */
#include "ClientProcesses.h"

#include <windows.h>

void StopRunningClients() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (wcscmp(entry.szExeFile, u"Velquin.exe") != 0) continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    // A process that cannot be opened for termination yields null and is skipped.
    if (!process) continue;
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}
