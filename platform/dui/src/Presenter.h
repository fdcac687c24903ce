// The framework's side of the display presenter.
#pragma once

#include <windows.h>

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace DuiLib {

// The part `painted` of a window's image has been painted again; shows it on
// the display.
void FramePainted(HWND hWnd, cairo_surface_t* surface, const RECT& painted);

// Starts the display presenter when the program asked for it
// (CPaintManagerUI::SetInstance); the first window creation calls it.
void StartPresenterIfWanted();

// The display's clipboard while the presenter runs (false without it): puts
// text on it, or reads the text it holds (empty when it holds none).
bool PutOnDisplayClipboard(const std::u16string& text);
bool TakeFromDisplayClipboard(std::u16string& text);

// The real modal box behind MessageBoxW.
int ShowSystemMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

}  // namespace DuiLib
