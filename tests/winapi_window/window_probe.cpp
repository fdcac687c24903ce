// The second process of the cross-process window tests.
//   window_probe screen                   prints the screen's size and work
//                                         area: "<cx> <cy> <l> <t> <r> <b>"
//   window_probe front <title part> <pid> brings forward each visible window
//                                         of process <pid> whose title holds
//                                         the text; exit 0 when one was, 1
//                                         when none was found
//   window_probe close <title part> <pid> the same, posting WM_CLOSE to it
//   window_probe crash <title>            shows a window and dies without
//                                         cleaning up
//   window_probe hold <title> <ready file> shows a window, creates the file,
//                                         and ends when the window is closed
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

struct Search {
  bool close;
  std::u16string part;
  DWORD pid;
  int found;
};

BOOL CALLBACK BringMatchForward(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != search->pid || !IsWindow(hwnd) || !IsWindowVisible(hwnd)) return TRUE;
  WCHAR title[260];
  GetWindowTextW(hwnd, title, 260);
  if (std::u16string(title).find(search->part) == std::u16string::npos) return TRUE;
  if (search->close ? PostMessageW(hwnd, WM_CLOSE, 0, 0) : SetForegroundWindow(hwnd)) ++search->found;
  return TRUE;
}

HWND ShowProbeWindow(const char* title) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"ProbeWindow";
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, u"ProbeWindow", winapi::FromUtf8(title).c_str(), WS_POPUP | WS_VISIBLE,
                         0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "screen" && argc == 2) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("%d %d %ld %ld %ld %ld\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                static_cast<long>(work.left), static_cast<long>(work.top), static_cast<long>(work.right),
                static_cast<long>(work.bottom));
    return 0;
  }
  if ((mode == "front" || mode == "close") && argc == 4) {
    Search search{mode == "close", winapi::FromUtf8(argv[2]), static_cast<DWORD>(std::atoi(argv[3])), 0};
    EnumWindows(BringMatchForward, reinterpret_cast<LPARAM>(&search));
    return search.found ? 0 : 1;
  }
  if (mode == "crash" && argc == 3) {
    ShowProbeWindow(argv[2]);
    kill(getpid(), SIGKILL);
  }
  if (mode == "hold" && argc == 4) {
    HWND hwnd = ShowProbeWindow(argv[2]);
    std::fclose(std::fopen(argv[3], "w"));
    MSG msg;
    while (IsWindow(hwnd) && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return IsWindow(hwnd) ? 3 : 0;
  }
  return 2;
}
