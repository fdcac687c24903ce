// Showing the framework's windows on a real display. Like the rest of the
// framework these belong to the program's UI thread; debug builds check it.
#pragma once

#include <windows.h>

namespace DuiLib {

// Mirrors the top-level windows of the calling thread into X11 windows when
// DISPLAY names a reachable display and VELQUIN_HEADLESS is not "1", and
// turns the display's pointer and keyboard input into window messages;
// MessageBoxW then shows a real modal box. Returns whether the display is
// in use. After CPaintManagerUI::SetInstance the program's first window
// starts it.
bool StartDisplayPresenter();
void StopDisplayPresenter();
bool IsDisplayPresenterRunning();
// The X11 window that shows a window (an XID), 0 when none does.
unsigned long DisplayWindowOf(HWND hWnd);

}  // namespace DuiLib
