/*
 * The toast's window class. It ignores clicks and is closed by the WM_CLOSE from ShowToast's
 * timer, after which it deletes itself.
 */
#include "Notice.h"

#include "WindowConventions.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(Notice, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void Notice::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void Notice::OnClick(TNotifyUI&) {}

CDuiString Notice::GetSkinFolder() { return GetSharedSkinFolder(); }

LRESULT Notice::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  return PassMessageOn(bHandled);
}

LRESULT Notice::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  return PassMessageOn(bHandled);
}

void Notice::Notify(TNotifyUI& msg) { WindowImplBase::Notify(msg); }
