// Turning the path argument of a file call into a POSIX path, with the
// Windows failure codes for what cannot be turned.
#pragma once

#include <string>

#include "winapi/types.h"

namespace winapi {

// Whether a call may reach a device name: opening "NUL" reaches /dev/null,
// every other use of a device name fails.
enum class DeviceUse { kRefuse, kOpen };

// False, with the last error set, for a null, empty, too long (MAX_PATH
// characters or more) or unmappable path, a lone surrogate
// (ERROR_INVALID_NAME) or a device name (ERROR_FILE_NOT_FOUND). Trailing
// full stops and blanks are dropped as Windows drops them.
bool MapPathArgument(LPCWSTR path, std::string& posix, DeviceUse devices = DeviceUse::kRefuse);
// The same for the C runtime's calls, which set errno as well; narrow paths
// are in the ANSI code page.
bool MapCrtPath(const WCHAR* path, std::string& posix, DeviceUse devices = DeviceUse::kRefuse);
bool MapAnsiPathArgument(const char* path, std::string& posix, DeviceUse devices = DeviceUse::kRefuse);

// Copies text and its NUL into buffer[size] when it fits and returns its
// length; otherwise leaves the buffer alone and returns the size needed
// with the NUL (the GetCurrentDirectoryW convention).
DWORD CopyOutOrNeeded(const std::u16string& text, LPWSTR buffer, DWORD size);

}  // namespace winapi
