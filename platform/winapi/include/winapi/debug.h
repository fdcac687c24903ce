// Debugger output. Written to standard error, or appended to the file that
// the environment variable VELQUIN_DEBUG_OUTPUT names.
#pragma once

#include "winapi/types.h"

void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);
