/*
 * Information window using the shared skin folder; notifications go unchanged to WindowImplBase.
 */
#include "InfoWnd.h"

#include "WindowConventions.h"

using namespace DuiLib;

CDuiString InfoWnd::GetSkinFolder() { return GetSharedSkinFolder(); }

void InfoWnd::Notify(TNotifyUI& msg) { WindowImplBase::Notify(msg); }
