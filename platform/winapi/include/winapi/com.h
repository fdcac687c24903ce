// COM initialisation: a per-thread count. The first call of a thread gives
// S_OK, each further one S_FALSE (RPC_E_CHANGED_MODE when it asks for the
// other threading model); every successful call needs its CoUninitialize.
#pragma once

#include "winapi/types.h"

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106)

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
