// The toast: a text that closes itself after a moment.
#pragma once

#include "dui/WinImplBase.h"

class Notice : public DuiLib::WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"Notice"; }
  // The toast owns itself: it is deleted when its window is gone.
  void OnFinalMessage(HWND hWnd) override;
  // Clicks on the toast do nothing.
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"notice.xml"; }
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void Notify(DuiLib::TNotifyUI& msg) override;

  DUI_DECLARE_MESSAGE_MAP()
};
