#include "PackageInstall.h"

#include <windows.h>

#include "FileHelpers.h"
#include "unzorb/Un7z.h"

using DuiLib::CDuiString;

namespace {

bool IsDots(LPCWSTR name) { return wcscmp(name, u".") == 0 || wcscmp(name, u"..") == 0; }

// Moves every file below `from` to the same place below `to`, replacing what
// is there; folders are created as needed.
bool MoveTree(const CDuiString& from, const CDuiString& to) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(from + u"\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool moved = true;
  do {
    if (IsDots(entry.cFileName)) continue;
    CDuiString source = from + u"\\" + entry.cFileName;
    CDuiString target = to + u"\\" + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CreateDirectoryW(target, nullptr);  // or it is there already
      DWORD attributes = GetFileAttributesW(target);
      bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
      moved = isFolder && MoveTree(source, target) && moved;
    } else {
      moved = MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) &&
              moved;
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return moved;
}

}  // namespace

bool InstallPackage(const CDuiString& archivePath, const CDuiString& clientFolder) {
  CDuiString staging = archivePath + u".unpack";
  DeleteFolderTree(staging);  // left by a run that was cut short
  bool installed = Un7z(archivePath, staging) == UN7Z_OK && MoveTree(staging, clientFolder);
  DeleteFolderTree(staging);
  return installed;
}
