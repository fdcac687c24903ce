// What every window class of the client and the updater shares.
#pragma once

#include <windows.h>

#include "dui/UIString.h"

// The skin folder of every window, relative to the program folder.
inline DuiLib::CDuiString GetSharedSkinFolder() { return u"Resources\\skins"; }

// A message a window does not handle goes on to the paint manager and the
// default window procedure.
inline LRESULT PassMessageOn(BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}
