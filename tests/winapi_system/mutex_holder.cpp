// Another process's hold on a named mutex, for the mutex tests. Opens the
// mutex named by its first argument, asking to own it: says "exists" when it
// was there already, then waits to own it; once it owns it, starts the
// command line given as its second argument, if not empty, and says "owned" and
// that program's process id (0 for none). It ends when its standard input
// ends, without releasing the mutex: its end must.
#include <windows.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::u16string name = winapi::FromUtf8(argv[1]);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  if (!mutex) return 1;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    std::cout << "exists" << std::endl;
    if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 1;
  }
  DWORD started = 0;
  if (argc > 2 && *argv[2]) {
    std::u16string commandLine = winapi::FromUtf8(argv[2]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
      return 1;
    started = process.dwProcessId;
  }
  std::cout << "owned " << started << std::endl;
  while (std::cin.get() != std::char_traits<char>::eof()) {
  }
  return 0;
}
