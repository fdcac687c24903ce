/*
 * Drives the modal sign-in window. InitWindow fills the fields from userCfg.dat. Notify sends
 * clicks to SignIn or OpenPage, and HandleCustomMessage fills the fields from a finished
 * registration. SignIn checks the network and the typed fields, then asks the server. On a success
 * reply it saves the record, sends the reply to ownerWindow and closes with signedIn set, so
 * WM_DESTROY does not end the program. Any other way of closing posts a quit message.
 */
#include "SignIn.h"

#include "ClientMessages.h"
#include "ClientTexts.h"
#include "Editions.h"
#include "FileHelpers.h"
#include "HttpClient.h"
#include "MainUi.h"
#include "MessageBoxes.h"
#include "MyBrowser.h"
#include "ServerEndpoint.h"
#include "WindowConventions.h"
#include "WindowStyles.h"

namespace {

// True for a space and for the characters 9 to 13: tab, line feed, vertical tab, form feed and
// carriage return.
bool IsBlank(WCHAR ch) { return ch == u' ' || (ch >= u'\t' && ch <= u'\r'); }

// Moves two indexes inward past blanks; for example "  ab\t" gives begin 2 and end 4, so Mid(2, 2)
// returns "ab". Text that is all blanks meets at begin == end and yields empty text.
DuiLib::CDuiString Trimmed(const DuiLib::CDuiString& text) {
  int begin = 0;
  int end = text.GetLength();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.Mid(begin, end - begin);
}

// A missing box reads as "false", the same as an unchecked one.
LPCWSTR TrueOrFalse(const DuiLib::CCheckBoxUI* box) {
  return box && box->GetCheck() ? u"true" : u"false";
}

}  // namespace

CSignIn::CSignIn() : userRecord(MakeDefaultUserRecord()) {}

LPCTSTR CSignIn::GetWindowClassName() const { return u"SignIn"; }
DuiLib::CDuiString CSignIn::GetSkinFolder() { return GetSharedSkinFolder(); }
DuiLib::CDuiString CSignIn::GetSkinFile() { return u"signin.xml"; }
LRESULT CSignIn::ResponseDefaultKeyEvent(WPARAM wParam) { return wParam == VK_ESCAPE ? 1 : 0; }

LRESULT CSignIn::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CSignIn::FindControls() {
  passwordEdit = static_cast<DuiLib::CEditUI*>(m_PaintManager.FindControl(u"password"));
  idEdit = static_cast<DuiLib::CEditUI*>(m_PaintManager.FindControl(u"id"));
}

void CSignIn::InitWindow() {
  // Set first, so a page's finished registration (WM_REGISTER_DONE) reaches this window.
  g_hSignInWnd = m_hWnd;
  FindControls();
  savePassBox = static_cast<DuiLib::CCheckBoxUI*>(m_PaintManager.FindControl(u"savePass"));
  directUseBox = static_cast<DuiLib::CCheckBoxUI*>(m_PaintManager.FindControl(u"directUse"));
  if (DuiLib::CControlUI* title = m_PaintManager.FindControl(u"tittle")) {
    title->SetText(EditionTitle(g_editionCode));
  }
  programFolder = GetExeDir(0);
  userCfgPath = programFolder + u"userCfg.dat";
  // Without the file the fields stay empty, and the record stays the default one made by the
  // constructor.
  if (!FileExists(userCfgPath)) {
    OutputDebugStringW(u"path wrong");
    return;
  }
  ReadUserRecord(userCfgPath, userRecord);
  if (idEdit) idEdit->SetText(userRecord.userName);
  // The password and both boxes are filled only when the record keeps savePass as "true", so
  // automatic sign-in is checked only together with a saved password.
  if (DuiLib::CDuiString(userRecord.savePass) != u"true") return;
  if (passwordEdit) passwordEdit->SetText(userRecord.password);
  if (savePassBox) savePassBox->SetCheck(true);
  if (DuiLib::CDuiString(userRecord.directUse) == u"true" && directUseBox) {
    directUseBox->SetCheck(true);
  }
}

void CSignIn::Notify(DuiLib::TNotifyUI& msg) {
  // When a handler returns false the click stops here, before the base class sees it.
  if (msg.sType == u"click" && msg.pSender) {
    const DuiLib::CDuiString name = msg.pSender->GetName();
    if (name == u"sign") {
      if (!SignIn()) return;
    } else if (name == u"regist") {
      if (!OpenPage(u"Regist", kRegisterPagePath)) return;
    } else if (name == u"getPasswd") {
      if (!OpenPage(u"getPasswd", kForgetPasswordPagePath)) return;
    } else if (name == u"closebtn") {
      PostQuitMessage(0);
    }
  }
  WindowImplBase::Notify(msg);
}

bool CSignIn::SignIn() {
  if (CheckNetwork() != 0) {
    ShowToast(m_hWnd, kNoNetworkText);
    return false;
  }
  FindControls();
  passwordText = passwordEdit ? passwordEdit->GetText() : DuiLib::CDuiString();
  // Only the user name is trimmed; the password is taken as typed. A name with an inner space,
  // such as "a b", is refused as unknown without asking the server.
  userNameText = Trimmed(idEdit ? idEdit->GetText() : DuiLib::CDuiString());
  if (userNameText.IsEmpty() || passwordText.IsEmpty()) {
    ShowToast(m_hWnd, kEmptyFieldsText);
    return false;
  }
  if (userNameText.Find(u' ') >= 0) {
    ShowToast(m_hWnd, kUnknownUserText);
    return false;
  }
  savePassBox = static_cast<DuiLib::CCheckBoxUI*>(m_PaintManager.FindControl(u"savePass"));
  directUseBox = static_cast<DuiLib::CCheckBoxUI*>(m_PaintManager.FindControl(u"directUse"));
  savePassText = TrueOrFalse(savePassBox);
  directUseText = TrueOrFalse(directUseBox);
  userRecord = MakeUserRecord(userNameText, passwordText, savePassText, directUseText, u"1.0.0",
                              u"", u"", u"");

  const DuiLib::CDuiString reply = MainEndpoint().Login(userNameText, passwordText, g_editionCode);
  // The reply is matched by substring in this order: unknown user, wrong password, then success. A
  // reply with none of them shows the connection-problem box.
  if (reply.Find(kUnknownUserReply) >= 0) {
    ShowToast(m_hWnd, kUnknownUserText);
    return false;
  }
  if (reply.Find(kWrongPasswordReply) >= 0) {
    ShowToast(m_hWnd, kWrongPasswordText);
    return false;
  }
  if (reply.Find(kSignInSuccessReply) < 0) {
    ShowMessageBox(m_hWnd, kConnectionProblemText);
    return false;
  }
  SaveUserRecord(userRecord);
  ::SendMessageW(ownerWindow, WM_LOGIN_DONE, reinterpret_cast<WPARAM>(reply.GetData()), 0);
  // Set before the close, so the WM_DESTROY that follows does not post a quit message. The reply
  // text passed above stays alive because SendMessageW returns only after the main window has
  // handled it.
  signedIn = true;
  ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
  return true;
}

bool CSignIn::OpenPage(const DuiLib::CDuiString& windowName, const char* pagePath) {
  if (CheckNetwork() != 0) {
    ShowToast(m_hWnd, kNoNetworkText);
    return false;
  }
  const std::string url = MainEndpoint().MakeServerUrl(pagePath);
  // The page window is created, shown modally and deleted here; ShowModal returns once the page
  // closes.
  MyBrowser* page = new MyBrowser(windowName, url.c_str());
  page->Create(m_hWnd, u"MyBrowser", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  page->CenterWindow();
  page->ShowModal();
  delete page;
  return true;
}

LRESULT CSignIn::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  bHandled = TRUE;
  switch (uMsg) {
    case WM_DESTROY:
      // Closing without a sign-in ends the program.
      if (!signedIn) PostQuitMessage(0);
      break;
    // Marked handled, so the base class never sees a double click on the title bar.
    case WM_NCLBUTTONDBLCLK:
      break;
    case WM_KEYDOWN:
      // Escape closes nothing; every other key goes on to the focused field,
      // which edits with it.
      if (wParam == VK_ESCAPE) {
        bHandled = ResponseDefaultKeyEvent(VK_ESCAPE) != 0;
      } else {
        bHandled = FALSE;
      }
      break;
    case WM_REGISTER_DONE:
      // The texts live only during the SendMessageW call, so they are copied into members before
      // the fields are set.
      userNameText = reinterpret_cast<LPCWSTR>(wParam);
      passwordText = reinterpret_cast<LPCWSTR>(lParam);
      if (idEdit) idEdit->SetText(userNameText);
      if (passwordEdit) passwordEdit->SetText(passwordText);
      break;
    default:
      bHandled = FALSE;
  }
  return 0;
}

void CSignIn::SaveUserRecord(const UserRecord& record) {
  // The same file next to the executable that InitWindow reads.
  const DuiLib::CDuiString path = programFolder + u"userCfg.dat";
  if (!path.IsEmpty()) WriteUserRecord(path, record);
}
