// The archive library: unpacks a 7z archive into a folder. Built twice, as
// libUnzorb.so (the client's copy) and libUnzorb1.so (the updater's).
#pragma once

#include "winapi/types.h"

#define UNZORB_API extern "C" __attribute__((visibility("default")))

// Results of Un7z; 0 means every entry was unpacked.
enum Un7zResult : int {
  UN7Z_OK = 0,
  UN7Z_BAD_PATH = 1,       // a path argument is null, empty or cannot be mapped
  UN7Z_NO_FOLDER = 2,      // the destination folder cannot be created
  UN7Z_CANNOT_OPEN = 3,    // the archive is missing or no 7z archive
  UN7Z_DAMAGED = 4,        // the archive ends early or its data does not decode
  UN7Z_REFUSED_ENTRY = 5,  // an entry was not unpacked (see Un7z); nothing written for it
  UN7Z_WRITE_FAILED = 6,   // a file could not be written (disk full, no rights)
};

// Unpacks the archive at archivePath into destFolder (both UTF-16, either
// path form), creating the folder and its parents when missing. A file that
// is already there is replaced whole: its new content is written to a
// temporary file that is then renamed over it; temporary files that an
// interrupted unpack left below the folder are removed. No link is ever
// written or followed, so nothing lands outside destFolder. Entries that are
// not unpacked are skipped with nothing written for them, and the result says
// UN7Z_REFUSED_ENTRY: names that would leave destFolder (absolute paths,
// ".."), names that do not convert to a file name (a lone surrogate), links
// of any kind, devices and other special files. The other entries are still
// unpacked; only a result of UN7Z_OK means that every entry was.
UNZORB_API int Un7z(const WCHAR* archivePath, const WCHAR* destFolder);
