#include "ClientEntry.h"

#include <gdiplus.h>

#include <dui/UIlib.h>

#include "MainUi.h"
#include "WindowStyles.h"

bool g_instanceFound = false;

namespace {

// The windows of a running client, tested in this order.
const LPCWSTR kClientWindowTitles[] = {u"pMainUi", u"pSignIn", u"BookBrowser", u"msgwnd2"};

// Child processes inherit ComSpec; it names a program next to the client
// that nothing ever runs.
void SetComSpec() {
  WCHAR folder[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, folder, MAX_PATH);
  PathRemoveFileSpecW(folder);
  const DuiLib::CDuiString value = DuiLib::CDuiString(folder) + u"\\dummy_cmd.exe";
  SetEnvironmentVariableW(u"ComSpec", value);
}

}  // namespace

BOOL CALLBACK FindRunningInstance(HWND hwnd, LPARAM) {
  if (!IsWindowVisible(hwnd)) return TRUE;
  WCHAR title[MAX_PATH] = {};
  GetWindowTextW(hwnd, title, MAX_PATH);
  if (title[0] == 0) return TRUE;
  const DuiLib::CDuiString text = title;
  for (LPCWSTR clientTitle : kClientWindowTitles) {
    if (text.Find(clientTitle) < 0) continue;
    g_instanceFound = true;
    SetForegroundWindow(hwnd);
  }
  return TRUE;
}

int APIENTRY wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  DuiLib::CPaintManagerUI::SetInstance(hInstance);
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 0;

  ULONG_PTR gdiplusToken = 0;
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
  SetComSpec();

  EnumWindows(FindRunningInstance, 0);
  if (!g_instanceFound) {
    MainUi* mainUi = new MainUi();
    mainUi->Create(nullptr, u"pMainUi", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr);
    mainUi->CenterWindow();
    mainUi->ShowModal();
    delete mainUi;
  }

  Gdiplus::GdiplusShutdown(gdiplusToken);
  CoUninitialize();
  return 0;
}
