// Writes what it got as its command line to the file named by VQ_REPORT:
// GetCommandLineW, then the entry point's text, one a line (UTF-8).
#include <fstream>

#include <windows.h>

int main() {
  std::u16string commandLine = GetCommandLineW();
  std::ofstream report(std::getenv("VQ_REPORT"), std::ios::binary);
  report << winapi::ToUtf8(commandLine) << '\n'
         << winapi::ToUtf8(winapi::ArgumentsText(commandLine)) << '\n';
  return 0;
}
