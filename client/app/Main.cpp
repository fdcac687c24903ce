// The program's entry: wWinMain with the module, the process's command line
// (the arguments after the program, quoted by the Windows rules) and the
// show command.
#include <string>

#include <windows.h>
#include <winapi/cmdline.h>
#include <winapi/text.h>

#include "ClientEntry.h"

int main(int argc, char** argv) {
  std::u16string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (!commandLine.empty()) commandLine += u' ';
    commandLine += winapi::QuoteArgument(winapi::FromUtf8(argv[i]));
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  const int showCommand =
      (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
  return wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), showCommand);
}
