// The framework's side of the display presenter.
#pragma once

#include <windows.h>

typedef struct _cairo_surface cairo_surface_t;

namespace DuiLib {

// A window's frame has been painted into its image; shows it on the display.
void FramePainted(HWND hWnd, cairo_surface_t* surface);

// Starts the display presenter when the program asked for it
// (CPaintManagerUI::SetInstance); the first window creation calls it.
void StartPresenterIfWanted();

// The real modal box behind MessageBoxW.
int ShowSystemMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

}  // namespace DuiLib
