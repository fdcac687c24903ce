/*
 * The confirm box behind ShowMessageBox, and the click rule it shares with the message window. A
 * click or Escape closes the box with a code that its modal loop returns. The box deletes itself
 * once its window is gone.
 */
#include "MsgWnd2.h"

#include "WindowConventions.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CMsgWnd2, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void CloseBoxForClick(CWindowWnd& box, CControlUI* closeButton, const TNotifyUI& msg) {
  // A notification without a sender gets an empty name and so closes nothing.
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  name.MakeLower();
  // Identity is tested before names, so the close button closes with 0 whatever its name is.
  if (msg.pSender && msg.pSender == closeButton)
    box.Close(0);
  else if (name.CompareNoCase(u"confirm_btn") == 0)
    box.Close(1);
  else if (name.CompareNoCase(u"cancel_btn") == 0)
    box.Close(0);
}

void CMsgWnd2::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CMsgWnd2::InitWindow() { closeButton = m_PaintManager.FindControl(u"closebtn"); }

void CMsgWnd2::OnClick(TNotifyUI& msg) { CloseBoxForClick(*this, closeButton, msg); }

CDuiString CMsgWnd2::GetSkinFolder() { return GetSharedSkinFolder(); }

LRESULT CMsgWnd2::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  return PassMessageOn(bHandled);
}

LRESULT CMsgWnd2::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  return PassMessageOn(bHandled);
}

void CMsgWnd2::Notify(TNotifyUI& msg) { WindowImplBase::Notify(msg); }

// The framework closes a window on Escape with the result of a confirmation;
// a box must not report a confirmation the user never gave.
LRESULT CMsgWnd2::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Every key other than Escape keeps the framework's handling.
  if (wParam != VK_ESCAPE) return WindowImplBase::ResponseDefaultKeyEvent(wParam);
  Close(0);
  return TRUE;
}
