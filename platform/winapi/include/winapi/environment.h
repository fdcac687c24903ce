// The process environment. Values are kept as UTF-8 in the POSIX environment,
// so child processes inherit what is set here.
#pragma once

#include "winapi/types.h"

// A null value removes the variable.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// Returns the value's length without the NUL, or, when the buffer is too
// small, the size it needs with the NUL. 0 with ERROR_ENVVAR_NOT_FOUND when
// the variable is not set.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
