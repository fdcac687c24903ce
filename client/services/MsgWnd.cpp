/*
 * The titled message window run by ShowMessageWindow. Clicks go through the click rule it shares
 * with the confirm box, and a link clicked in its text is handed to the system shell.
 */
#include "MsgWnd.h"

#include "MsgWnd2.h"
#include "WindowConventions.h"
#include "dui/UILabel.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CMsgWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void CMsgWnd::OnFinalMessage(HWND hWnd) {
  // The framework's final handling runs first, because no member may be touched after the delete.
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CMsgWnd::InitWindow() {
  // These are looked up once the skin is loaded. Without closebtn, closeButton stays null and
  // matches no sender.
  closeButton = m_PaintManager.FindControl(u"closebtn");
  messageText = m_PaintManager.FindControl(u"MessageText");
}

void CMsgWnd::OnClick(TNotifyUI& msg) { CloseBoxForClick(*this, closeButton, msg); }

CDuiString CMsgWnd::GetSkinFolder() { return GetSharedSkinFolder(); }

LRESULT CMsgWnd::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  return PassMessageOn(bHandled);
}

LRESULT CMsgWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  return PassMessageOn(bHandled);
}

void CMsgWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_LINK && msg.pSender) {
    // A sender that is no text control, or a text without a link, opens nothing.
    auto* text = static_cast<CTextUI*>(msg.pSender->GetInterface(DUI_CTR_TEXT));
    if (CDuiString* target = text ? text->GetLinkContent(0) : nullptr)
      ShellExecuteW(nullptr, u"open", target->GetData(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  WindowImplBase::Notify(msg);
}
