// Per-user data protection. A block is sealed with libsodium's secret box
// under a random key kept in a file only the user can read (mode 0600):
// $XDG_CONFIG_HOME/velquin/protect.key, or ~/.config/velquin/protect.key.
// The key is made on first use. A key that is not a regular file of
// this user's, is open to others or lies in a folder others can write to is
// refused with ERROR_ACCESS_DENIED. A protected block is the marker "VQP1",
// the 24-byte nonce and the sealed data (16 bytes of MAC, then the
// ciphertext): 44 bytes longer than the plain data. Unprotecting anything
// else (plain text written earlier, a changed block, another user's block)
// fails with ERROR_INVALID_DATA.
#pragma once

#include "winapi/types.h"

typedef HANDLE HLOCAL;

typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB, CRYPT_INTEGER_BLOB;

typedef struct _CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
} CRYPTPROTECT_PROMPTSTRUCT, *PCRYPTPROTECT_PROMPTSTRUCT;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4

// LocalAlloc memory is always zero-filled, and LocalFree wipes it before
// releasing it, as it may hold unprotected secrets. LocalFree(NULL) is
// allowed.
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Returns NULL.
HLOCAL LocalFree(HLOCAL memory);

// Fills the buffer with bytes from the system's cryptographic random
// generator (RtlGenRandom, exported as SystemFunction036 on Windows).
BOOLEAN RtlGenRandom(PVOID buffer, ULONG length);

// Clears memory that held a secret; unlike memset, never left out by the
// compiler because the memory is not read afterwards.
LPVOID SecureZeroMemory(LPVOID memory, SIZE_T bytes);

// out->pbData is LocalAlloc memory; free it with LocalFree. Optional
// entropy must be given again to unprotect. The description is not kept;
// CryptUnprotectData gives back a null description.
BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* optionalEntropy,
                      LPVOID reserved, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                      DATA_BLOB* out);
BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* optionalEntropy,
                        LPVOID reserved, CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags,
                        DATA_BLOB* out);
