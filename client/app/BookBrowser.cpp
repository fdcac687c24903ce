/*
 * Runs the book viewer window. InitWindow stretches it over the screen and makes it the target of
 * the mouse hook and of the shared browser handler. It then creates one embedded browser as its
 * child, with a request context of its own. HandleCustomMessage turns the bridge's messages into a
 * close of the window, or into a start of the default browser through QuoteAsOneArgument and the
 * three global texts. A close shows the main window again before the base class handles it.
 */
#include "BookBrowser.h"

#include "ClientMessages.h"
#include "FileHelpers.h"
#include "MainUi.h"
#include "MouseHook.h"
#include "ServerEndpoint.h"
#include "SimpleContextHandler.h"
#include "SimpleHandler.h"
#include "WindowConventions.h"
#include "include/cef_browser.h"
#include "include/cef_request_context.h"

using DuiLib::CDuiString;

CDuiString g_defaultBrowserPath;
CDuiString g_autoLoginUrl;
CDuiString g_openArgument;

CDuiString QuoteAsOneArgument(const CDuiString& text) {
  CDuiString quoted = u"\"";
  int backslashes = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == u'"') {
      quoted += u"%22";
    } else {
      quoted += text[i];
    }
    backslashes = text[i] == u'\\' ? backslashes + 1 : 0;
  }
  // Backslashes right before the closing quote would escape it: doubled,
  // they stand for themselves.
  for (; backslashes > 0; --backslashes) quoted += u'\\';
  quoted += u'"';
  return quoted;
}

BookBrowser::BookBrowser(LPCWSTR bookName, const char* pageUrl)
    : user(MakeDefaultUserRecord()), bookName(bookName), pageUrl(pageUrl) {}

CDuiString BookBrowser::GetSkinFolder() { return GetSharedSkinFolder(); }

void BookBrowser::Notify(DuiLib::TNotifyUI& msg) { WindowImplBase::Notify(msg); }

LRESULT BookBrowser::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The main window is shown before the base class processes WM_CLOSE, so it appears whichever
  // path led to the close.
  if (uMsg == WM_CLOSE) ::ShowWindow(g_hMainWnd, SW_SHOWNORMAL);
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void BookBrowser::InitWindow() {
  g_hMouseTarget = m_hWnd;
  g_bookBrowserHandler->hostWindow = m_hWnd;
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  SetWindowLongW(m_hWnd, GWL_STYLE, (style & 0xFF3BFFFF) | 0x81000000);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, width, height, 0);

  RECT bounds;
  GetWindowRect(m_hWnd, &bounds);
  // The rectangle is read after SetWindowPos, so the child gets the full-screen width and height,
  // placed at the window's own origin.
  RECT child{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  CefWindowInfo windowInfo;
  windowInfo.SetAsChild(m_hWnd, child);
  windowInfo.style = 0x56010000;

  // The whole path, however long the program folder: a path cut short
  // would be another book's folder.
  const CDuiString cacheFolder = GetExeDir(0) + u"MyCaChe\\" + bookName;
  CefRequestContextSettings contextSettings;
  contextSettings.cache_path = cacheFolder.GetData();
  CefRefPtr<CefRequestContext> context =
      CefRequestContext::CreateContext(contextSettings, new SimpleContextHandler);
  CefBrowserSettings browserSettings;
  CefBrowserHost::CreateBrowser(windowInfo, g_bookBrowserHandler.get(), pageUrl, browserSettings,
                                context);
}

LRESULT BookBrowser::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  // The message counts as handled unless the switch reaches default; every case returns 0.
  bHandled = TRUE;
  switch (uMsg) {
    case WM_KEYDOWN:
      break;
    case WM_BROWSER_CLOSE:
    case WM_BROWSER_GOTO_MAIN:
      Close(1);
      break;
    case WM_OPEN_AUTOLOGIN_BROWSER:
      g_defaultBrowserPath = GetDefaultBrowserPath();
      // wParam points at text that lives only during the send, so it is copied into the global
      // before it is used.
      g_openArgument = reinterpret_cast<LPCWSTR>(wParam);
      g_autoLoginUrl = MainEndpoint().AutoLoginPageUrl(user.userId, g_openArgument);
      ShellExecuteW(nullptr, u"open", g_defaultBrowserPath, QuoteAsOneArgument(g_autoLoginUrl),
                    nullptr, SW_SHOWNORMAL);
      // Only the address is cleared; the browser path and the argument stay until the next start.
      g_autoLoginUrl.Empty();
      break;
    case WM_OPEN_SYSTEM_BROWSER:
      g_defaultBrowserPath = GetDefaultBrowserPath();
      g_openArgument = reinterpret_cast<LPCWSTR>(wParam);
      ShellExecuteW(nullptr, u"open", g_defaultBrowserPath, QuoteAsOneArgument(g_openArgument),
                    nullptr, SW_SHOWNORMAL);
      g_openArgument.Empty();
      break;
    default:
      bHandled = FALSE;
      break;
  }
  return 0;
}
