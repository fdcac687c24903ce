// What every window class of the client and the updater shares.
#pragma once

#include "dui/UIString.h"

// The skin folder of every window, relative to the program folder.
inline DuiLib::CDuiString GetSharedSkinFolder() { return u"Resources\\skins"; }
