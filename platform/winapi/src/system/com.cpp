/*
 * Counts COM initialisation per thread: the first call returns S_OK and later ones S_FALSE. A call
 * that asks for another threading model while the thread is initialised gets RPC_E_CHANGED_MODE
 * and is not counted.
 */
#include "winapi/com.h"

namespace {

struct ComState {
  int count = 0;
  DWORD model = 0;
};
thread_local ComState t_com;

DWORD ModelOf(DWORD coInit) { return coInit & COINIT_APARTMENTTHREADED; }

}  // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
  if (reserved) return E_INVALIDARG;
  if (t_com.count > 0 && t_com.model != ModelOf(coInit)) return RPC_E_CHANGED_MODE;
  t_com.model = ModelOf(coInit);
  return t_com.count++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  if (t_com.count > 0) --t_com.count;
}
