// The confirm box: a fixed title, a text, confirm and cancel buttons.
#pragma once

#include "dui/WinImplBase.h"

class CMsgWnd2 : public DuiLib::WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"MsgWnd2"; }
  // The box owns itself: it is deleted when its window is gone.
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  // confirm_btn closes with 1; cancel_btn and closebtn with 0.
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"msg2.xml"; }
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  // Escape answers the box as its cancel button does.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

  DUI_DECLARE_MESSAGE_MAP()

 private:
  DuiLib::CControlUI* closeButton = nullptr;
};

// The click rule of the boxes: the close button (by identity) and
// "cancel_btn" close with 0, "confirm_btn" with 1, names compared without
// regard to case; other controls do nothing.
void CloseBoxForClick(DuiLib::CWindowWnd& box, DuiLib::CControlUI* closeButton,
                      const DuiLib::TNotifyUI& msg);
