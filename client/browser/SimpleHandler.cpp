#include "SimpleHandler.h"

#include <string>

#include "ClientMessages.h"
#include "MouseHook.h"
#include "include/cef_app.h"

CefRefPtr<SimpleHandler> g_bookBrowserHandler = new SimpleHandler();
CefRefPtr<SimpleHandler> g_myBrowserHandler = new SimpleHandler();

bool SimpleHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId,
                                             CefRefPtr<CefProcessMessage> message) {
  std::string name = message->GetName().ToString();
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  // The texts live until the receiving window procedure has returned.
  std::u16string text0, text1;
  if (name == "onWebRegFailed" || name == "closeWindow") {
    PostMessageW(hostWindow, WM_BROWSER_CLOSE, 0, 0);
  } else if (name == "callClientBrowser" || name == "callLocalBrowser") {
    text0 = args->GetString(0).ToString16();
    UINT uMsg = name == "callClientBrowser" ? WM_OPEN_AUTOLOGIN_BROWSER : WM_OPEN_SYSTEM_BROWSER;
    SendMessageW(hostWindow, uMsg, reinterpret_cast<WPARAM>(text0.c_str()), 0);
  } else if (name == "refreshSchoolName" || name == "onWebRegSuccess") {
    text0 = args->GetString(0).ToString16();
    text1 = args->GetString(1).ToString16();
    bool school = name == "refreshSchoolName";
    SendMessageW(school ? hostWindow.load() : g_hSignInWnd,
                 school ? WM_BROWSER_SCHOOL_NAME : WM_REGISTER_DONE,
                 reinterpret_cast<WPARAM>(text0.c_str()), reinterpret_cast<LPARAM>(text1.c_str()));
  } else if (name == "gotoMainFrm") {
    PostMessageW(hostWindow, WM_BROWSER_GOTO_MAIN, 0, 0);
  } else {
    return false;
  }
  return true;
}

bool SimpleHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                  const CefString& target_url, const CefString&,
                                  WindowOpenDisposition, bool, const CefPopupFeatures&,
                                  CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                                  bool*) {
  browser->GetMainFrame()->LoadURL(target_url);
  return true;
}

void SimpleHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  browserList.push_back(browser);
  g_hMouseHook = SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId());
}

void SimpleHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  for (auto it = browserList.begin(); it != browserList.end(); ++it) {
    if ((*it)->IsSame(browser)) {
      browserList.erase(it);
      break;
    }
  }
  if (browserList.empty()) CefQuitMessageLoop();
}

void SimpleHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  std::u16string text = title.ToString16();
  SetWindowTextW(browser->GetHost()->GetWindowHandle(), text.c_str());
}

void SimpleHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                        CefRefPtr<CefContextMenuParams> params,
                                        CefRefPtr<CefMenuModel> model) {
  if ((params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) != 0 &&
      model->GetCount() > 0)
    model->Clear();
}

bool SimpleHandler::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                         CefRefPtr<CefContextMenuParams>, int, EventFlags) {
  return false;
}
