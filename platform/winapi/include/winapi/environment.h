// The process environment as Windows keeps it, beside the C runtime's: what
// is set here reaches GetEnvironmentVariableW and the programs the process
// starts afterwards (as UTF-8), never getenv. The POSIX environment is not
// written, so these calls are safe while other threads read it.
#pragma once

#include "winapi/types.h"

// A null value removes the variable.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// Returns the value's length without the NUL, or, when the buffer is too
// small, the size it needs with the NUL. 0 with ERROR_ENVVAR_NOT_FOUND when
// the variable is not set.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
