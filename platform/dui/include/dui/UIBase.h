// A window object over a winapi window: creation through a window class of
// its own, message routing to HandleMessage, modal loops.
#pragma once

#include <windows.h>

#include "dui/UIString.h"

namespace DuiLib {

class CWindowWnd {
 public:
  CWindowWnd() = default;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  bool RegisterWindowClass();
  // The window object receives the window's messages from WM_NCCREATE on;
  // after WM_NCDESTROY it is told by OnFinalMessage.
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
              HMENU hMenu = nullptr);
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
              int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
              int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);

  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  // Shows the window, disables its owner and runs a message loop until the
  // window is destroyed. Returns the result given to Close (0 when it went
  // another way). A quit request ends the loop and is posted again for the
  // loop outside.
  UINT ShowModal();
  // Asks the window to close (WM_CLOSE posted with the result).
  void Close(UINT nRet = IDOK);
  // Centres the window over its owner, or on the screen when it has none.
  void CenterWindow();
  void ResizeClient(int cx = -1, int cy = -1);

  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

 protected:
  virtual LPCTSTR GetWindowClassName() const = 0;
  virtual LPCTSTR GetSuperClassName() const { return nullptr; }
  virtual UINT GetClassStyle() const { return 0; }
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND /*hWnd*/) {}

 public:
  // A window that outlives its object no longer reaches it: its messages
  // go to the default procedure.
  virtual ~CWindowWnd();

 protected:
  static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;
  WNDPROC m_OldWndProc = DefWindowProcW;
};

}  // namespace DuiLib
