// The main window's pop-up menu: shown without a modal loop at a fixed point
// of the main window, it posts the chosen command to the main window
// (WM_MENU_HELP for "help", WM_MENU_MESSAGES for "message", WM_MENU_LOGOUT
// for "exit"), closes as soon as it loses the focus and deletes itself.
#pragma once

#include "dui/WinImplBase.h"

// Commands closer together than this are taken as one.
constexpr DWORD kMenuCommandInterval = 500;

// Whether a command at timeGetTime value now may follow the last one: at
// least the interval later, and a time not after the last (the counter
// wrapped) never.
inline bool MenuCommandDue(DWORD now, DWORD lastCommandTime) {
  return now > lastCommandTime && now - lastCommandTime >= kMenuCommandInterval;
}

class MenuDlg : public DuiLib::WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"Msgdlg"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // The menu owns itself.
  void OnFinalMessage(HWND hWnd) override;
  // Places the menu at the main window's point (882, 543).
  void InitWindow() override;
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"Menu.xml"; }
  // Closes the menu (result 1).
  LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void Notify(DuiLib::TNotifyUI& msg) override;

 private:
  // timeGetTime of the last posted command (starts 500 ms in the past).
  DWORD lastCommandTime = 0;
};
