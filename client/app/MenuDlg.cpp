#include "MenuDlg.h"

#include "ClientMessages.h"
#include "MainUi.h"
#include "WindowConventions.h"

using namespace DuiLib;

namespace {

// Where the menu opens, in the main window's client coordinates.
constexpr POINT kMenuOrigin = {882, 543};

// The command of a menu item, 0 for an item that has none.
UINT CommandOfItem(const CDuiString& name) {
  if (name == u"help") return WM_MENU_HELP;
  if (name == u"message") return WM_MENU_MESSAGES;
  if (name == u"exit") return WM_MENU_LOGOUT;
  return 0;
}

}  // namespace

LRESULT MenuDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_KILLFOCUS) {
    BOOL handled = TRUE;
    LRESULT result = OnKillFocus(uMsg, wParam, lParam, handled);
    if (handled) return result;
  }
  LRESULT result = 0;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void MenuDlg::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void MenuDlg::InitWindow() {
  POINT origin = kMenuOrigin;
  ClientToScreen(g_hMainWnd, &origin);
  SetWindowPos(m_hWnd, nullptr, origin.x, origin.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A click right after the menu opens counts.
  lastCommandTime = timeGetTime() - kMenuCommandInterval;
}

CDuiString MenuDlg::GetSkinFolder() { return GetSharedSkinFolder(); }

LRESULT MenuDlg::OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  Close(1);
  bHandled = FALSE;
  return WindowImplBase::OnKillFocus(uMsg, wParam, lParam, bHandled);
}

// One command per interval: a double click on an item opens one window.
void MenuDlg::Notify(TNotifyUI& msg) {
  UINT command = msg.pSender ? CommandOfItem(msg.pSender->GetName()) : 0;
  if (msg.sType == DUI_MSGTYPE_ITEMCLICK && command != 0) {
    DWORD now = timeGetTime();
    if (MenuCommandDue(now, lastCommandTime)) {
      PostMessageW(g_hMainWnd, command, 0, 0);
      lastCommandTime = timeGetTime();
    }
  }
  WindowImplBase::Notify(msg);
}
