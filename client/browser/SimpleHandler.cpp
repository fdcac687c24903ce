/*
 * Holds the two shared client objects and the sign-in window handle. Bridge messages from the
 * render process become window messages, either posted without arguments or sent with the page
 * texts as pointers in wParam and lParam.
 */
#include "SimpleHandler.h"

#include <string>

#include "Bridge.h"
#include "MouseHook.h"
#include "include/cef_app.h"

CefRefPtr<SimpleHandler> g_bookBrowserHandler = new SimpleHandler();
CefRefPtr<SimpleHandler> g_myBrowserHandler = new SimpleHandler();
std::atomic<HWND> g_hSignInWnd{nullptr};

bool SimpleHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId,
                                             CefRefPtr<CefProcessMessage> message) {
  const BridgeFunction* function = FindBridgeFunction(message->GetName().ToString().c_str());
  if (!function) return false;
  // Only functions marked for the sign-in window go there; every other one goes to hostWindow,
  // which is null until a host window has set it.
  HWND receiver =
      function->receiver == BridgeReceiver::SignInWindow ? g_hSignInWnd.load() : hostWindow.load();
  if (function->posted) {
    PostMessageW(receiver, function->message, 0, 0);
    return true;
  }
  // The texts live until the receiving window procedure has returned.
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  std::u16string texts[2];
  for (size_t i = 0; i < static_cast<size_t>(function->pageArguments); ++i)
    texts[i] = args->GetString(i).ToString16();
  // A function with one page argument gets lParam 0; one with none gets an empty text in wParam.
  SendMessageW(receiver, function->message, reinterpret_cast<WPARAM>(texts[0].c_str()),
               function->pageArguments > 1 ? reinterpret_cast<LPARAM>(texts[1].c_str()) : 0);
  return true;
}

bool SimpleHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                  const CefString& target_url, const CefString&,
                                  WindowOpenDisposition, bool, const CefPopupFeatures&,
                                  CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                                  bool*) {
  // The pop-up's address opens in the same browser, and returning true cancels the new window.
  browser->GetMainFrame()->LoadURL(target_url);
  return true;
}

void SimpleHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  browserList.push_back(browser);
  // The hook is on the calling UI thread. A failed install leaves g_hMouseHook null and records
  // nothing, so closing the browser has nothing to remove.
  g_hMouseHook = SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId());
  if (g_hMouseHook) mouseHooks[browser->GetIdentifier()] = g_hMouseHook;
}

void SimpleHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  // Every pointer event runs through every hook: a closed browser's goes.
  auto hook = mouseHooks.find(browser->GetIdentifier());
  if (hook != mouseHooks.end()) {
    UnhookWindowsHookEx(hook->second);
    // Only the newest hook is cleared from the global, since an older browser's hook may close
    // first.
    if (g_hMouseHook == hook->second) g_hMouseHook = nullptr;
    mouseHooks.erase(hook);
  }
  for (auto it = browserList.begin(); it != browserList.end(); ++it) {
    if ((*it)->IsSame(browser)) {
      browserList.erase(it);
      break;
    }
  }
  // When the last browser of this client closes, the message loop is asked to quit.
  if (browserList.empty()) CefQuitMessageLoop();
}

void SimpleHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  std::u16string text = title.ToString16();
  SetWindowTextW(browser->GetHost()->GetWindowHandle(), text.c_str());
}

void SimpleHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                        CefRefPtr<CefContextMenuParams> params,
                                        CefRefPtr<CefMenuModel> model) {
  // Menus whose type includes the page or a frame are emptied, and an empty menu is not shown.
  if ((params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) != 0 &&
      model->GetCount() > 0)
    model->Clear();
}

bool SimpleHandler::OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                         CefRefPtr<CefContextMenuParams>, int, EventFlags) {
  // False leaves every command to the default handling.
  return false;
}
