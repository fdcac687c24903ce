// The per-user registry of visible top-level windows, through which the
// user's processes find each other's windows: one file per window in a
// private folder, and one datagram socket per process that takes requests
// for its windows (bring forward, post a message). The folder is
// $XDG_RUNTIME_DIR/velquin-windows, or velquin-windows in the user's cache
// folder when there is no private runtime folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winapi/types.h"

namespace winapi::window {

struct RemoteWindow {
  HWND hwnd = nullptr;
  DWORD threadId = 0;
  std::u16string className;
  std::u16string title;
};

// Writes or removes the window's entry to match its state: a visible
// top-level window has one, any other window none.
void SyncRegistryEntry(HWND hwnd);
void RemoveRegistryEntry(HWND hwnd);

// Windows of the user's other living processes; entries of ended processes
// are removed on the way.
std::vector<RemoteWindow> RemoteWindows();
std::optional<RemoteWindow> FindRemoteWindow(HWND hwnd);

bool RequestRemoteForeground(HWND hwnd);
bool PostRemoteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace winapi::window
