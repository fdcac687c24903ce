// Turning the path argument of a file call into a POSIX path, with the
// Windows failure codes for what cannot be turned.
#pragma once

#include <string>

#include "winapi/types.h"

namespace winapi {

// False, with the last error set, for a null, empty, too long (MAX_PATH
// characters or more) or unmappable path.
bool MapPathArgument(LPCWSTR path, std::string& posix);
// The same for the C runtime's calls, which set errno as well; narrow paths
// are in the ANSI code page.
bool MapCrtPath(const WCHAR* path, std::string& posix);
bool MapAnsiPathArgument(const char* path, std::string& posix);

// Copies text and its NUL into buffer[size] when it fits and returns its
// length; otherwise leaves the buffer alone and returns the size needed
// with the NUL (the GetCurrentDirectoryW convention).
DWORD CopyOutOrNeeded(const std::u16string& text, LPWSTR buffer, DWORD size);

}  // namespace winapi
