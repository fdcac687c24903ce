// Windows-style paths over the POSIX file system: drive Z: is the POSIX root,
// so /opt/vq/Velquin.exe is Z:\opt\vq\Velquin.exe. Every file function of the
// layer accepts both forms and both separators.
#pragma once

#include <string>
#include <string_view>

#include "winapi/types.h"

namespace winapi {

// The POSIX form (UTF-8) of a path given in either form. Relative paths stay
// relative with "/" separators. Fails (returns false) for a drive other
// than Z: or a UNC path.
bool ToPosixPath(std::u16string_view path, std::string& posix);

// Convenience form of ToPosixPath: the empty text when the path cannot be
// mapped.
std::string PosixPath(std::u16string_view path);

// The same for a narrow path in the ANSI code page.
std::string PosixPathFromAnsi(std::string_view ansiPath);

// The Windows form of a POSIX path (UTF-8): absolute paths on drive Z:,
// relative ones with "\" separators.
std::u16string WindowsPath(std::string_view posixPath);

// True when the text is an absolute path on a mapped drive ("Z:\..." or "Z:/...").
bool IsMappedDrivePath(std::u16string_view path);

}  // namespace winapi
