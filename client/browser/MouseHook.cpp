/*
 * Forwards the pointer moves and left-button events that a thread mouse hook sees to the newest
 * host window, synchronously.
 */
#include "MouseHook.h"

std::atomic<HWND> g_hMouseTarget{nullptr};
HHOOK g_hMouseHook = nullptr;

LRESULT CALLBACK MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode >= 0 && (wParam == WM_MOUSEMOVE || wParam == WM_LBUTTONDOWN || wParam == WM_LBUTTONUP))
    SendMessageW(g_hMouseTarget, static_cast<UINT>(wParam), 0, lParam);
  return CallNextHookEx(g_hMouseHook, nCode, wParam, lParam);
}
