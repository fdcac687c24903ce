/*
 * Binds framework window objects to native windows and runs their modal loop. Create registers the
 * window class once per name with __WndProc as its procedure and passes the object as the creation
 * parameter. __WndProc stores that pointer in GWLP_USERDATA on WM_NCCREATE and routes later
 * messages to HandleMessage, until WM_NCDESTROY clears the pointer and calls OnFinalMessage.
 * ShowModal disables the owner and pumps messages until the window is gone, taking its result from
 * the WM_CLOSE that Close posts.
 */
#include "dui/UIBase.h"

#include <algorithm>

#include "Presenter.h"
#include "dui/UIManager.h"

namespace DuiLib {

CWindowWnd::~CWindowWnd() {
  if (IsWindow(m_hWnd) &&
      GetWindowLongPtrW(m_hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
  }
}

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = GetClassStyle();
  wc.lpfnWndProc = CWindowWnd::__WndProc;
  wc.hInstance = CPaintManagerUI::GetInstance();
  wc.lpszClassName = GetWindowClassName();
  WNDCLASSEXW existing{};
  // An already registered class counts as success, so later windows of the same class name reuse
  // the first registration and its class style.
  if (GetClassInfoExW(wc.hInstance, wc.lpszClassName, &existing)) return true;
  return RegisterClassExW(&wc) != 0;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
                        const RECT rc, HMENU hMenu) {
  return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x,
                        int y, int cx, int cy, HMENU hMenu) {
  StartPresenterIfWanted();
  if (!RegisterWindowClass()) return nullptr;
  // Passing this as the creation parameter lets __WndProc find the object on WM_NCCREATE, so
  // m_hWnd is already set before CreateWindowExW returns.
  m_hWnd = CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy,
                           hwndParent, hMenu, CPaintManagerUI::GetInstance(), this);
  return m_hWnd;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
  if (!IsWindow(m_hWnd)) return;
  ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
  HWND hWnd = m_hWnd;
  // Without a live window there is nothing to wait for, and the result is 0.
  if (!IsWindow(hWnd)) return 0;
  UINT result = 0;
  HWND owner = GetWindow(hWnd, GW_OWNER);
  ::ShowWindow(hWnd, SW_SHOWNORMAL);
  // The owner is disabled for modality; it is enabled again as soon as the WM_CLOSE is seen, so
  // focus can return before the box is destroyed, and once more after the loop in case the window
  // ended another way.
  if (owner) EnableWindow(owner, FALSE);
  MSG msg{};
  // The object may be gone once its window is: only the handle is used here.
  while (IsWindow(hWnd) && GetMessageW(&msg, nullptr, 0, 0)) {
    // Only the WM_CLOSE aimed at this window carries the result; it is still dispatched below, so
    // the window really closes.
    if (msg.message == WM_CLOSE && msg.hwnd == hWnd) {
      result = static_cast<UINT>(msg.wParam);
      if (owner) {
        EnableWindow(owner, TRUE);
        SetFocus(owner);
      }
    }
    // The paint manager gets the first look at each message; only messages it does not take go
    // through the normal translate and dispatch.
    if (!CPaintManagerUI::TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (owner && IsWindow(owner)) {
    EnableWindow(owner, TRUE);
    SetFocus(owner);
  }
  // A WM_QUIT read by this nested loop ends it; posting it again lets the outer loop see the quit
  // and exit too.
  if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
  return result;
}

void CWindowWnd::Close(UINT nRet) {
  // Posting lets the current handler return before the close happens; the code travels in wParam
  // to ShowModal.
  if (IsWindow(m_hWnd)) PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow() {
  if (!IsWindow(m_hWnd)) return;
  RECT dlg{};
  GetWindowRect(m_hWnd, &dlg);
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT centre = area;
  HWND owner = GetWindow(m_hWnd, GW_OWNER);
  // A hidden or minimised owner gives no useful rectangle, so the box centres on the work area
  // instead.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &centre);
  int width = dlg.right - dlg.left, height = dlg.bottom - dlg.top;
  int x = (centre.left + centre.right) / 2 - width / 2;
  int y = (centre.top + centre.bottom) / 2 - height / 2;
  // Clamping keeps the box inside the work area: an owner centred at x=100 with a 420-wide box
  // gives x=-110, raised to area.left; since max is applied last, a box wider than the area starts
  // at area.left.
  x = std::max<int>(area.left, std::min<int>(x, area.right - width));
  y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
  SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  RECT rc{};
  if (!GetClientRect(m_hWnd, &rc)) return;
  // Passing -1 keeps that dimension; the client rectangle starts at 0,0, so right and bottom are
  // its width and height.
  if (cx != -1) rc.right = cx;
  if (cy != -1) rc.bottom = cy;
  SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Messages the object does not handle go to the stored m_OldWndProc.
  return CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (uMsg == WM_NCCREATE) {
    auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
    // On WM_NCCREATE the object comes from the creation parameter that Create passed to
    // CreateWindowExW.
    self = static_cast<CWindowWnd*>(create->lpCreateParams);
    self->m_hWnd = hWnd;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (uMsg == WM_NCDESTROY && self) {
      // WM_NCDESTROY is the last message: the old procedure runs first, then the stored pointer
      // and handle are cleared before OnFinalMessage, because that call may delete the object, as
      // SystemBox does.
      LRESULT result = CallWindowProcW(self->m_OldWndProc, hWnd, uMsg, wParam, lParam);
      SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
      self->m_hWnd = nullptr;
      self->OnFinalMessage(hWnd);
      return result;
    }
  }
  if (self) return self->HandleMessage(uMsg, wParam, lParam);
  // Messages that arrive before WM_NCCREATE, or after the pointer was cleared, find no object and
  // get the default handling.
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

}  // namespace DuiLib
