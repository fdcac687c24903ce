// The client program's entry and its single-instance check.
#pragma once

#include <windows.h>

// Set when a window of a running client was found.
extern bool g_instanceFound;

// For each top-level window: a visible one whose title contains "pMainUi",
// "pSignIn", "BookBrowser" or "msgwnd2" is brought forward and counts as a
// running client. Always TRUE, so every window is visited.
BOOL CALLBACK FindRunningInstance(HWND hwnd, LPARAM lParam);

// The program: 0 in the browser process; in a browser sub-process, the
// browser's exit code.
int APIENTRY wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine,
                      int nCmdShow);
