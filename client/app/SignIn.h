// The modal sign-in window: user name, password, "remember the password"
// and "sign in automatically", and the registration and forgotten-password
// pages. A sign-in hands the server's reply to the main window; closing the
// window any other way ends the program.
#pragma once

#include <dui/UIlib.h>
#include <dui/WinImplBase.h>

#include <string>

#include "Bridge.h"  // g_hSignInWnd: the newest sign-in window, set by InitWindow
#include "UserRecord.h"

class CSignIn : public DuiLib::WindowImplBase {
 public:
  CSignIn();
  ~CSignIn() override = default;

  LPCTSTR GetWindowClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  // Writes the record to userCfg.dat, its password protected for the user.
  void SaveUserRecord(const UserRecord& record);

  HWND ownerWindow = nullptr;  // receives WM_LOGIN_DONE
  UserRecord userRecord;
  DuiLib::CDuiString programFolder;
  DuiLib::CDuiString userCfgPath;
  DuiLib::CDuiString userNameText;
  DuiLib::CDuiString passwordText;
  DuiLib::CDuiString savePassText;
  DuiLib::CDuiString directUseText;
  DuiLib::CEditUI* passwordEdit = nullptr;
  DuiLib::CEditUI* idEdit = nullptr;
  DuiLib::CCheckBoxUI* savePassBox = nullptr;
  DuiLib::CCheckBoxUI* directUseBox = nullptr;
  bool signedIn = false;

 protected:
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  // False when the click stopped early with a toast or a box.
  bool SignIn();
  bool OpenPage(const DuiLib::CDuiString& windowName, const char* pagePath);
  void FindControls();
};
