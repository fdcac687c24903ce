// Starts the updater the way the client does: ShellExecuteW "open" on the
// program named by VQ_UPDATER_PROGRAM with the parameters in
// VQ_UPDATER_PARAMETERS (UTF-8, taken whole), no working folder (the updater
// inherits this program's), and ends. Exit code 0 when the start succeeded.
#include <cstdlib>

#include <windows.h>

int main() {
  const char* program = std::getenv("VQ_UPDATER_PROGRAM");
  const char* parameters = std::getenv("VQ_UPDATER_PARAMETERS");
  if (!program || !parameters) return 2;
  std::u16string file = winapi::FromUtf8(program), text = winapi::FromUtf8(parameters);
  HINSTANCE result = ShellExecuteW(nullptr, u"open", file.c_str(), text.c_str(), nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<intptr_t>(result) > 32 ? 0 : 1;
}
