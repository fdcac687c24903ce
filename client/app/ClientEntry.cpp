#include "ClientEntry.h"

#include <gdiplus.h>

#include <dui/UIlib.h>

#include "ClientTexts.h"
#include "FileHelpers.h"
#include "MainUi.h"
#include "MessageBoxes.h"
#include "SimpleApp.h"
#include "include/cef_app.h"
#include "WindowStyles.h"

bool g_instanceFound = false;

namespace {

// The windows of a running client, tested in this order.
const LPCWSTR kClientWindowTitles[] = {u"pMainUi", u"pSignIn", u"BookBrowser", u"msgwnd2"};
// The mutex a running client owns for the whole life of its process.
const WCHAR kRunningClientMutex[] = u"Velquin.RunningClient";
// How often a start that waits for another client looks for its windows.
constexpr DWORD kWindowLookMs = 100;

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

bool BecomeRunningClient(LPCWSTR mutexName) {
  // Never closed: the process's end releases it, whatever is left to do then.
  HANDLE running = CreateMutexW(nullptr, TRUE, mutexName);
  if (!running || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  OutputDebugStringW(u"Another client is running without a window: this start waits for its end\n");
  for (;;) {
    const DWORD waited = WaitForSingleObject(running, kWindowLookMs);
    if (waited != WAIT_TIMEOUT) return true;
    EnumWindows(FindRunningInstance, 0);
    if (g_instanceFound) {
      CloseHandle(running);
      return false;
    }
  }
}

int APIENTRY wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  DuiLib::CPaintManagerUI::SetInstance(hInstance);
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 0;

  // This program is also every sub-process of the embedded browser.
  CefEnableHighDPISupport();
  CefMainArgs mainArgs(hInstance);
  CefRefPtr<SimpleApp> app(new SimpleApp);
  const int subProcessExitCode = CefExecuteProcess(mainArgs, app.get(), nullptr);
  if (subProcessExitCode >= 0) return subProcessExitCode;
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  CefInitialize(mainArgs, settings, app.get(), nullptr);

  ULONG_PTR gdiplusToken = 0;
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
  SetComSpec();
  // The push connection's sockets need WinSock for the whole run.
  WSADATA winsock = {};
  const bool winsockStarted = WSAStartup(MAKEWORD(2, 2), &winsock) == 0;

  EnumWindows(FindRunningInstance, 0);
  if (!ProgramPathFits()) {
    // Cut short, the program's path would name another folder, whose files
    // the client would take for its own: it says so and ends.
    ShowMessageWindow(nullptr, kHintTitle, kProgramFolderTooLongText);
  } else if (!g_instanceFound && BecomeRunningClient(kRunningClientMutex)) {
    MainUi* mainUi = new MainUi();
    mainUi->Create(nullptr, u"pMainUi", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr);
    mainUi->CenterWindow();
    mainUi->ShowModal();
    // A quit request ends the loop with the window still there: it goes
    // before its object, so no message can reach a deleted main window.
    if (IsWindow(mainUi->GetHWND())) DestroyWindow(mainUi->GetHWND());
    delete mainUi;
  }

  if (winsockStarted) WSACleanup();
  CefShutdown();
  Gdiplus::GdiplusShutdown(gdiplusToken);
  CoUninitialize();
  return 0;
}
