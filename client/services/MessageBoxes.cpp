/*
 * Each show function creates its box on the heap, centers it, fills the named controls, raises it
 * topmost and runs its modal loop. The box deletes itself when its window goes, so the pointer is
 * never used after ShowModal returns.
 */
#include "MessageBoxes.h"

#include "MsgWnd.h"
#include "MsgWnd2.h"
#include "Notice.h"

using namespace DuiLib;

// Shared by ShowToast and ToastTimerProc. Each new toast overwrites it, so the timer only ever
// closes the newest toast.
HWND g_hToastWnd = nullptr;

namespace {

constexpr DWORD kBoxStyle = WS_POPUP | WS_CLIPCHILDREN;  // 0x82000000
constexpr DWORD kBoxExStyle = WS_EX_TOOLWINDOW;          // 0x80

// A control that the skin lacks is skipped, and the box keeps the text its skin gives it.
void SetControlText(WindowImplBase& box, LPCWSTR name, LPCWSTR text) {
  if (CControlUI* control = box.GetPaintManager().FindControl(name)) control->SetText(text);
}

// The box goes topmost without moving or resizing, then repaints at once so that it shows before
// its modal loop runs.
void RaiseOnTop(HWND hwnd) {
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  BringWindowToTop(hwnd);
  UpdateWindow(hwnd);
}

bool IsEmpty(LPCWSTR text) { return !text || !*text; }

}  // namespace

int ShowMessageBox(HWND owner, LPCWSTR text) {
  auto* box = new CMsgWnd2;
  box->Create(owner, u"msgwnd2", kBoxStyle, kBoxExStyle, CW_USEDEFAULT, CW_USEDEFAULT,
              CW_USEDEFAULT, CW_USEDEFAULT);
  box->CenterWindow();
  SetControlText(*box, u"MessageTitle", u"提示");
  if (!IsEmpty(text)) SetControlText(*box, u"MessageText", text);
  HWND hwnd = box->GetHWND();
  if (IsWindow(hwnd)) RaiseOnTop(hwnd);
  // The result is the code the box was closed with: 1 from confirm_btn, and 0 from cancel,
  // closebtn or Escape.
  return static_cast<int>(box->ShowModal());
}

void ShowMessageWindow(HWND owner, LPCWSTR title, LPCWSTR text) {
  auto* box = new CMsgWnd;
  box->Create(owner, u"MsgWnd", kBoxStyle, kBoxExStyle, CW_USEDEFAULT, CW_USEDEFAULT,
              CW_USEDEFAULT, CW_USEDEFAULT);
  box->CenterWindow();
  if (!IsEmpty(title)) SetControlText(*box, u"MessageTitle", title);
  if (!IsEmpty(text)) SetControlText(*box, u"MessageText", text);
  box->CenterWindow();
  HWND hwnd = box->GetHWND();
  if (hwnd) RaiseOnTop(hwnd);
  box->ShowModal();
}

void ShowToast(HWND owner, LPCWSTR text) {
  auto* toast = new Notice;
  toast->Create(owner, u"notice", kBoxStyle, kBoxExStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT);
  toast->CenterWindow();
  if (!IsEmpty(text)) SetControlText(*toast, u"MessageText", text);
  g_hToastWnd = toast->GetHWND();
  if (IsWindow(g_hToastWnd)) RaiseOnTop(g_hToastWnd);
  // The timer is set before the modal loop starts. That loop's dispatching then calls
  // ToastTimerProc after 1500 ms.
  SetTimer(g_hToastWnd, TIMER_TOAST_CLOSE, 1500, ToastTimerProc);
  toast->ShowModal();
}

void CALLBACK ToastTimerProc(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (timerId != TIMER_TOAST_CLOSE) return;
  // The timer is killed first so that it cannot fire again. WM_CLOSE then ends the toast's modal
  // loop, and the toast deletes itself.
  KillTimer(g_hToastWnd, TIMER_TOAST_CLOSE);
  SendMessageW(g_hToastWnd, WM_CLOSE, 0, 0);
}
