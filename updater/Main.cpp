// The updater's entry: takes its command line whole, refuses one it cannot
// split, and runs the update window as its only message loop.
#include <windows.h>

#include "DownLoad.h"
#include "UpdateCommandLine.h"
#include "UpdaterServices.h"
#include "UpdaterTexts.h"

using DuiLib::CDuiString;
using DuiLib::CPaintManagerUI;

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int) {
  CPaintManagerUI::SetInstance(hInstance);
  CDuiString updateCommandLine = lpCmdLine;
  CDuiString packageUrl, clientFolder;
  if (!SplitUpdateCommandLine(updateCommandLine, packageUrl, clientFolder)) {
    updater::ShowMessageBox(kConnectionText);
    return 0;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 0;

  auto* window = new CDownLoad;
  window->packageUrl = packageUrl;
  window->clientFolder = clientFolder;
  window->Create(nullptr, u"更新进度", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE,
                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  window->CenterWindow();
  window->ShowModal();
  // A quit request ends the loop with the window still there.
  if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
  delete window;
  CoUninitialize();
  return 0;
}

int main() {
  std::u16string commandLine(winapi::ArgumentsText(GetCommandLineW()));
  int exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
  CPaintManagerUI::Term();
  return exitCode;
}
