/*
 * Gives a skinned top-level window its default message handling. HandleMessage sends the listed
 * messages to On* handlers, which by default set bHandled to FALSE. An unhandled message then goes
 * to HandleCustomMessage, then to the paint manager, and last to CWindowWnd. OnCreate removes the
 * caption, readies the paint manager, builds the control tree from GetSkinFile and registers this
 * object as filter and notifier before InitWindow runs. Notifications pass through NotifyPump to
 * the message map, and OnFinalMessage undoes the registrations.
 */
#include "dui/WinImplBase.h"


namespace DuiLib {

// Clicks reach OnClick through NotifyPump.
DUI_BEGIN_MESSAGE_MAP(WindowImplBase, CNotifyPump)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void WindowImplBase::OnFinalMessage(HWND) {
  // Drops the filter and notifier that OnCreate added before the control tree is reaped, so no
  // callback reaches this object afterwards.
  m_PaintManager.RemovePreMessageFilter(this);
  m_PaintManager.RemoveNotifier(this);
  m_PaintManager.ReapObjects(m_PaintManager.GetRoot());
}

void WindowImplBase::Notify(TNotifyUI& msg) { NotifyPump(msg); }

void WindowImplBase::OnClick(TNotifyUI& msg) {
  // A null sender gives an empty name, which matches no button.
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (name == u"closebtn")
    Close();
  else if (name == u"minbtn")
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == u"maxbtn")
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == u"restorebtn")
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Enter is left unhandled. Escape closes the window and counts as handled.
  if (wParam == VK_RETURN) return FALSE;
  if (wParam == VK_ESCAPE) {
    Close();
    return TRUE;
  }
  return FALSE;
}

// Runs as the paint manager's pre-message filter and acts only on Enter and Escape key-downs.
LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE))
    return ResponseDefaultKeyEvent(wParam);
  return FALSE;
}

// Each generated handler reports itself unhandled, so HandleMessage goes on down its chain.
#define DUI_UNHANDLED(name)                                                \
  LRESULT WindowImplBase::name(UINT, WPARAM, LPARAM, BOOL& bHandled) {     \
    bHandled = FALSE;                                                      \
    return 0;                                                              \
  }
DUI_UNHANDLED(OnClose)
DUI_UNHANDLED(OnDestroy)
DUI_UNHANDLED(OnNcActivate)
DUI_UNHANDLED(OnNcCalcSize)
DUI_UNHANDLED(OnNcPaint)
DUI_UNHANDLED(OnNcHitTest)
DUI_UNHANDLED(OnGetMinMaxInfo)
DUI_UNHANDLED(OnMouseWheel)
DUI_UNHANDLED(OnMouseHover)
DUI_UNHANDLED(OnSize)
DUI_UNHANDLED(OnChar)
DUI_UNHANDLED(OnKeyDown)
DUI_UNHANDLED(OnKillFocus)
DUI_UNHANDLED(OnSetFocus)
DUI_UNHANDLED(OnLButtonDown)
DUI_UNHANDLED(OnLButtonUp)
DUI_UNHANDLED(OnMouseMove)
#undef DUI_UNHANDLED

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  // The low four bits of the command value are system-reserved and are masked off. Close becomes
  // WM_CLOSE so that OnClose sees it, and any other command goes to default handling.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    SendMessage(WM_CLOSE);
    return 0;
  }
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  // The framework draws the caption itself.
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  // Uses the same style computation as GetStyle.
  SetWindowLongW(m_hWnd, GWL_STYLE,
                 static_cast<LONG>((style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  m_PaintManager.Init(m_hWnd);
  m_PaintManager.AddPreMessageFilter(this);
  CDuiString folder = GetSkinFolder();
  // An empty skin folder keeps the current resource path.
  if (!folder.IsEmpty()) CPaintManagerUI::SetResourcePath(folder);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetSkinFile(), nullptr, this, &m_PaintManager);
  // A window whose skin cannot be read stays empty: every control it looks
  // up is missing, which its code is ready for.
  if (!root) OutputDebugStringW((u"window skin not loaded: " + GetSkinFile() + u"\n").GetData());
  m_PaintManager.AttachDialog(root);
  m_PaintManager.AddNotifier(this);
  // The window is resized only when the skin gives a positive size, and its position and z-order
  // are kept.
  SIZE size = m_PaintManager.GetInitSize();
  if (size.cx > 0 && size.cy > 0)
    SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  // Runs last, so the control tree is attached and its controls can be found.
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // handled starts TRUE, and each handler or the default case clears it to pass the message on.
  BOOL handled = TRUE;
  switch (uMsg) {
    case WM_CREATE: result = OnCreate(uMsg, wParam, lParam, handled); break;
    case WM_CLOSE: result = OnClose(uMsg, wParam, lParam, handled); break;
    case WM_DESTROY: result = OnDestroy(uMsg, wParam, lParam, handled); break;
    case WM_NCACTIVATE: result = OnNcActivate(uMsg, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: result = OnNcCalcSize(uMsg, wParam, lParam, handled); break;
    case WM_NCPAINT: result = OnNcPaint(uMsg, wParam, lParam, handled); break;
    case WM_NCHITTEST: result = OnNcHitTest(uMsg, wParam, lParam, handled); break;
    case WM_GETMINMAXINFO: result = OnGetMinMaxInfo(uMsg, wParam, lParam, handled); break;
    case WM_MOUSEWHEEL: result = OnMouseWheel(uMsg, wParam, lParam, handled); break;
    case WM_SIZE: result = OnSize(uMsg, wParam, lParam, handled); break;
    case WM_CHAR: result = OnChar(uMsg, wParam, lParam, handled); break;
    case WM_SYSCOMMAND: result = OnSysCommand(uMsg, wParam, lParam, handled); break;
    case WM_KEYDOWN: result = OnKeyDown(uMsg, wParam, lParam, handled); break;
    case WM_KILLFOCUS: result = OnKillFocus(uMsg, wParam, lParam, handled); break;
    case WM_SETFOCUS: result = OnSetFocus(uMsg, wParam, lParam, handled); break;
    case WM_LBUTTONUP: result = OnLButtonUp(uMsg, wParam, lParam, handled); break;
    case WM_LBUTTONDOWN: result = OnLButtonDown(uMsg, wParam, lParam, handled); break;
    case WM_MOUSEMOVE: result = OnMouseMove(uMsg, wParam, lParam, handled); break;
    case WM_MOUSEHOVER: result = OnMouseHover(uMsg, wParam, lParam, handled); break;
    default: handled = FALSE; break;
  }
  if (handled) return result;
  result = HandleCustomMessage(uMsg, wParam, lParam, handled);
  if (handled) return result;
  // The paint manager returns true when it consumed the message, and result then holds its value.
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

// Mirrors the style that OnCreate sets: no caption, clipping of siblings and children.
LONG WindowImplBase::GetStyle() {
  return static_cast<LONG>((GetWindowLongW(m_hWnd, GWL_STYLE) & ~WS_CAPTION) | WS_CLIPSIBLINGS |
                           WS_CLIPCHILDREN);
}

}  // namespace DuiLib
