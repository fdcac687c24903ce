#include "MyBrowser.h"

#include "ClientMessages.h"
#include "MainUi.h"
#include "MouseHook.h"
#include "SimpleContextHandler.h"
#include "SimpleHandler.h"
#include "WindowConventions.h"
#include "include/cef_browser.h"
#include "include/cef_request_context.h"

using namespace DuiLib;

namespace {

// The folder of this window's browser data: MyCaChe\<name> in the program
// folder.
CDuiString CacheFolderOf(LPCWSTR windowName) {
  WCHAR module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  CDuiString folder = module;
  int cut = folder.ReverseFind(u'\\');
  folder = folder.Left(cut + 1);
  folder += u"MyCaChe\\";
  folder += windowName;
  return folder;
}

}  // namespace

MyBrowser::MyBrowser(LPCWSTR windowName, const char* pageUrl)
    : windowName(windowName), pageUrl(pageUrl) {}

LRESULT MyBrowser::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// The window still stands at the screen origin with its skin's size (its
// creator centres it afterwards), so a browser with the window's rectangle
// covers it whole and moves with it.
void MyBrowser::InitWindow() {
  g_hMouseTarget = m_hWnd;
  g_myBrowserHandler->hostWindow = m_hWnd;

  RECT rect;
  GetWindowRect(m_hWnd, &rect);
  CefWindowInfo windowInfo;
  windowInfo.SetAsChild(m_hWnd, rect);

  CefRequestContextSettings contextSettings;
  contextSettings.cache_path = CacheFolderOf(windowName).GetData();
  CefRefPtr<CefRequestContext> context =
      CefRequestContext::CreateContext(contextSettings, new SimpleContextHandler);

  CefBrowserSettings browserSettings;
  CefBrowserHost::CreateBrowser(windowInfo, g_myBrowserHandler.get(), pageUrl, browserSettings,
                                context);
}

CDuiString MyBrowser::GetSkinFolder() { return GetSharedSkinFolder(); }

LRESULT MyBrowser::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

LRESULT MyBrowser::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       BOOL& bHandled) {
  bHandled = TRUE;
  switch (uMsg) {
    case WM_LBUTTONDOWN:
      // The hook forwards the browser's mouse messages: the position is
      // read here, not from the message.
      dragOrigin = CursorInClient();
      dragging = true;
      break;
    case WM_LBUTTONUP:
      dragging = false;
      break;
    case WM_MOUSEMOVE:
      if (GetAsyncKeyState(VK_LBUTTON) != 0 && dragging) DragBy(CursorInClient());
      break;
    case WM_NCLBUTTONDBLCLK:
      break;  // no maximising from the caption
    case WM_BROWSER_CLOSE:
    case WM_BROWSER_GOTO_MAIN:
      Close(1);
      break;
    case WM_BROWSER_SCHOOL_NAME:
      // Sent on inside the bridge's own send, so both texts are still alive.
      SendMessageW(g_hMainWnd, WM_SCHOOL_NAME_CHANGED, wParam, lParam);
      break;
    default:
      bHandled = FALSE;
      break;
  }
  return 0;
}

void MyBrowser::Notify(TNotifyUI& msg) { WindowImplBase::Notify(msg); }

POINT MyBrowser::CursorInClient() const {
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(m_hWnd, &cursor);
  return cursor;
}

// The window follows the cursor while it is in the drag band, so the cursor
// keeps its place in the window during a drag.
void MyBrowser::DragBy(POINT cursor) {
  if (cursor.y >= kPageDragBandHeight) return;
  RECT rect;
  GetWindowRect(m_hWnd, &rect);
  SetWindowPos(m_hWnd, nullptr, rect.left + cursor.x - dragOrigin.x,
               rect.top + cursor.y - dragOrigin.y, rect.right - rect.left,
               rect.bottom - rect.top, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
