/*
 * Clears memory with sodium_memzero, skipping a null pointer, and returns the pointer.
 */
#include <sodium.h>

#include "winapi/crypt.h"

LPVOID SecureZeroMemory(LPVOID memory, SIZE_T bytes) {
  if (memory) sodium_memzero(memory, bytes);
  return memory;
}
