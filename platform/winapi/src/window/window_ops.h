// Window operations shared by the public calls. Each runs on the window's
// own thread and without the table's mutex held.
#pragma once

#include "window_table.h"

namespace winapi::window {

SIZE ScreenSize();
void OffsetRectBy(RECT& rect, LONG dx, LONG dy);
// The time and the pointer position that a new message carries.
DWORD MessageTime();
POINT PointerPosition();

// Shows or hides the window as ShowWindow's command says; previous visibility.
BOOL ApplyShowCommand(HWND hwnd, int command);
BOOL ApplyWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Makes the window's top-level window the foreground window with the focus.
void Activate(HWND hwnd);
// Moves the window to the front of its siblings; true when its place changed.
bool BringToFront(HWND hwnd);
// Forgets focus, capture and foreground state that points into the window;
// when the window was the active one, its owner (shown, enabled) takes over.
void ReleaseWindowState(HWND hwnd);

// The stored title; StoreWindowText also tells the presenter and the registry.
void StoreWindowText(HWND hwnd, LPCWSTR text);
LRESULT CopyWindowText(HWND hwnd, LPWSTR buffer, int maxCount);

// A key message taken off the queue: the key state that GetKeyState
// reports follows it, so a key is handled with the modifiers that were down
// when it was typed.
void FollowKeyMessage(const MSG& msg);

// The character a key types (US layout, shift and caps lock as the key
// state says), 0 for keys that type none.
char16_t CharacterOfKey(int virtualKey);

// Queue side: drops everything queued for a window that is going away.
void PurgeQueuedMessages(HWND hwnd);
void PurgeTimers(HWND hwnd);

}  // namespace winapi::window
