#include "SaveWholeFile.h"

#include <cerrno>
#include <cstdio>

#include <windows.h>

using DuiLib::CDuiString;

namespace {

constexpr int kNameAttempts = 16;

// path + "." + eight random hexadecimal digits + ".tmp"; empty when no
// random bytes are to be had.
CDuiString RandomTemporary(const CDuiString& path) {
  BYTE bytes[4];
  if (!RtlGenRandom(bytes, sizeof bytes)) return CDuiString();
  const char16_t* digits = u"0123456789abcdef";
  CDuiString name = path + u".";
  for (BYTE b : bytes) {
    name += digits[b >> 4];
    name += digits[b & 15];
  }
  return name + u".tmp";
}

// A new file at `name` (never opened through an existing name); null, with
// errno, when none can be made.
FILE* CreateNew(const CDuiString& name, FileAccess access) {
  if (access == FileAccess::kAsNewFiles) return _wfopen(name, u"wbx");
  // Owner-only from its creation: nobody else can open it even before its
  // content is written.
  int fd = -1;
  errno_t error = _wsopen_s(&fd, name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
                            _S_IREAD | _S_IWRITE);
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  FILE* file = _fdopen(fd, "wb");
  if (!file) {
    error = errno;
    _close(fd);
    _wremove(name);
    errno = error;
  }
  return file;
}

// A temporary of its own, created new; null when none can be made.
FILE* CreateTemporary(const CDuiString& path, FileAccess access, CDuiString& temporary) {
  temporary = SaveTemporary(path);
  // A save that a crash cut short left its temporary: it goes (a link
  // itself, never what it leads to), so the save keeps the name whose
  // length the callers measured.
  DeleteFileW(temporary);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    FILE* file = CreateNew(temporary, access);
    if (file || errno != EEXIST) return file;
    temporary = RandomTemporary(path);
  }
  return nullptr;
}

}  // namespace

FileSave SaveWholeFile(const CDuiString& path, const void* bytes, size_t size, FileAccess access) {
  CDuiString temporary;
  FILE* file = CreateTemporary(path, access, temporary);
  if (!file) return FileSave::kNotCreated;
  bool written = size == 0 || std::fwrite(bytes, size, 1, file) == 1;
  written = std::fclose(file) == 0 && written;
  if (written &&
      MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FileSave::kSaved;
  }
  _wremove(temporary);  // a full disk, or a folder at the name: the old file stays
  return FileSave::kNotWritten;
}

CDuiString SaveTemporary(const CDuiString& path) { return path + u".tmp"; }
