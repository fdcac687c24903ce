// The windows of this process. All window state is guarded by one mutex;
// window procedures and the presenter are always called without it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "thread_queue.h"
#include "winapi/window.h"

namespace winapi::window {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  WNDCLASSEXW info{};  // lpszClassName and lpszMenuName are not kept
};

struct Window {
  HWND handle = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<ThreadQueue> queue;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};         // screen coordinates, also for child windows
  RECT restoreRect{};  // the rectangle before maximising
  std::u16string text;
  HWND parent = nullptr;
  HWND owner = nullptr;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  std::map<std::u16string, HANDLE> props;
  std::vector<HWND> children;  // front first
  bool messageOnly = false;
  bool destroying = false;
  bool dirty = false;
  bool erase = false;
  RECT update{};  // client coordinates
};

struct WindowTable {
  std::mutex mutex;
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevel;  // z-order, front first
  uint32_t nextSerial = 1;
  HWND foreground = nullptr;
  HWND capture = nullptr;
};

WindowTable& Table();

// A window handle carries the process id in its upper half, so that handles
// are unique among the user's processes and another process's window is
// recognised as such.
HWND MakeHandle(uint32_t processId, uint32_t serial);
uint32_t HandleProcessId(HWND hwnd);
uint32_t HandleSerial(HWND hwnd);
bool IsRemoteHandle(HWND hwnd);

// Under Table().mutex.
Window* FindLocked(HWND hwnd);
bool IsVisibleLocked(const Window& window);  // it and all its ancestors
bool IsDescendantLocked(HWND ancestor, HWND hwnd);
HWND RootLocked(HWND hwnd);
std::vector<HWND>& SiblingsLocked(const Window& window);

std::shared_ptr<Window> Lookup(HWND hwnd);
// Calls the window's procedure on the calling thread; 0 when it is no window.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs op on the window's thread (at once when that is the calling thread).
LRESULT OnOwnerThread(HWND hwnd, std::function<LRESULT()> op);

// Drops a thread's windows without messages (the thread has ended).
void ForgetThreadWindows(DWORD threadId);
void ForgetThreadHooks(DWORD threadId);

}  // namespace winapi::window
