// The information window, opened modally by the main window for the menu's
// "message" item; its skin decides what it shows.
#pragma once

#include "dui/WinImplBase.h"

class InfoWnd : public DuiLib::WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"InfoWnd"; }
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"info.xml"; }
  void Notify(DuiLib::TNotifyUI& msg) override;
};
