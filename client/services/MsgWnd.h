// The titled message window; links in its text open in the system.
#pragma once

#include "dui/WinImplBase.h"

class CMsgWnd : public DuiLib::WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"MsgWnd"; }
  // The window owns itself: it is deleted when its window is gone.
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"msg.xml"; }
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  // "link" opens the text's first link with the system; every notification
  // then goes on to the framework.
  void Notify(DuiLib::TNotifyUI& msg) override;

  DUI_DECLARE_MESSAGE_MAP()

 private:
  DuiLib::CControlUI* closeButton = nullptr;
  DuiLib::CControlUI* messageText = nullptr;
};
