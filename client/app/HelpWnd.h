// The help window, opened modally by the main window; its skin holds the help.
#pragma once

#include "dui/WinImplBase.h"

class HelpWnd : public DuiLib::WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"HelpWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"help.xml"; }
  void Notify(DuiLib::TNotifyUI& msg) override;
};
