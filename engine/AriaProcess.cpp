// Starting aria2. Built once per engine library; FETCHOR_START_TRACE makes
// the build write aria2's command line to the debugger output.
#include "AriaProcess.h"

#include <windows.h>

#include <string>

#include "Aria2Listener.h"
#include "EngineState.h"
#include "Fetchor.h"
#include "RpcPort.h"
#include "RpcSecret.h"
#include "winapi/winsock.h"

namespace {

std::u16string CommandLine(const WCHAR* aria2Folder, const WCHAR* downloadFolder) {
  // Every path is quoted so that folders with blanks survive the split.
  std::u16string quotedFolder = winapi::FormatWide(u"\"%s", aria2Folder);
  std::u16string quotedDownloads = winapi::FormatWide(u"\"%s\"", downloadFolder);
  return u"aria2c --enable-rpc=true --save-session=" + quotedFolder +
         u"aria2.session\" --input-file=" + quotedFolder + u"aria2.session\" --conf-path=" +
         quotedFolder + u"aria2.conf\"" + u" --dir=" + quotedDownloads;
}

bool FailToStart(DWORD error) {
  WCHAR message[MAX_PATH];
  swprintf_s(message, MAX_PATH, u"启动Aria失败，错误代码:%d", static_cast<int>(error));
  MessageBoxW(nullptr, message, u"错误", MB_OK);
  return false;
}

}  // namespace

bool Fetchor::Initbg(const WCHAR* aria2Folder, const WCHAR* downloadFolder) {
  DistrustListener();
  std::u16string folder(aria2Folder);
  // The secret stays in aria2.conf, which aria2 reads itself; requests carry
  // it. Without one, any local program could drive aria2: it does not start.
  std::string secret;
  DWORD error = InstallRpcSecret(folder + u"aria2.conf", secret);
  if (error != ERROR_SUCCESS) return FailToStart(error);
  RpcToken() = "token:" + secret;
  // aria2 would listen on [::1] alone and leave 127.0.0.1, where the
  // requests go, to whoever holds it.
  if (LoopbackPortTaken(RpcPort)) return FailToStart(WSAEADDRINUSE);

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.lpReserved = nullptr;
  startup.lpDesktop = nullptr;
  startup.lpTitle = nullptr;
  startup.cbReserved2 = 0;
  startup.lpReserved2 = nullptr;
  PROCESS_INFORMATION process = {};

  std::u16string executable = folder + u"aria2c.exe";
  std::u16string commandLine = CommandLine(aria2Folder, downloadFolder);
  if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
    return FailToStart(GetLastError());
#ifdef FETCHOR_START_TRACE
  OutputDebugStringW((commandLine + u"\n").c_str());
#endif
  CloseHandle(process.hThread);
  // The first request waits until aria2 listens, by when the program has
  // long gone on with its start.
  AwaitListenerOf(process.hProcess, RpcPort);
  return true;
}

void AwaitOwnAria2() {
  if (!ListenerAwaited()) return;
  // Settled before the box shows: a request made while it is up does not
  // wait again.
  DWORD error = TrustAwaitedListener();
  if (error != ERROR_SUCCESS) FailToStart(error);
}
