// The archive library's single function (libUnzorb1.so for the updater).
#pragma once

#include <windows.h>

// Unpacks a 7z archive into a folder, creating the folder when missing and
// replacing files that are there; 0 when every entry was unpacked.
extern "C" int Un7z(const WCHAR* archivePath, const WCHAR* destinationFolder);
