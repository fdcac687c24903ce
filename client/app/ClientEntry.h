// The client program's entry and its single-instance check.
#pragma once

#include <windows.h>

// Set when a window of a running client was found.
extern bool g_instanceFound;

// For each top-level window: a visible one whose title contains "pMainUi",
// "pSignIn", "BookBrowser" or "msgwnd2" is brought forward and counts as a
// running client. Always TRUE, so every window is visited.
BOOL CALLBACK FindRunningInstance(HWND hwnd, LPARAM lParam);

// Makes this process the running client, once the window search found
// none: owns the named mutex of running clients until the process ends, as
// after its last window has closed a client may still be finishing (an
// unpack recorded, packages deleted, aria2 shut down). While another process
// owns it, waits until that one has ended and then owns it; when a client
// window shows meanwhile (that one was starting, not finishing), it is
// brought forward and g_instanceFound set. False only then. A mutex that
// cannot be had leaves the window search alone to decide: true.
bool BecomeRunningClient(LPCWSTR mutexName);

// The program: 0 in the browser process; in a browser sub-process, the
// browser's exit code.
int APIENTRY wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine,
                      int nCmdShow);
