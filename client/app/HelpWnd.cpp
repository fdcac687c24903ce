/*
 * Help window that takes the shared skin folder and passes messages and notifications unchanged to
 * WindowImplBase.
 */
#include "HelpWnd.h"

#include "WindowConventions.h"

using namespace DuiLib;

LRESULT HelpWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

CDuiString HelpWnd::GetSkinFolder() { return GetSharedSkinFolder(); }

void HelpWnd::Notify(TNotifyUI& msg) { WindowImplBase::Notify(msg); }
