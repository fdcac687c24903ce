#include "PackageInstall.h"

#include <windows.h>

#include "FileHelpers.h"
#include "InstallJournal.h"
#include "unzorb/Un7z.h"

using DuiLib::CDuiString;

namespace {

bool IsDots(LPCWSTR name) { return wcscmp(name, u".") == 0 || wcscmp(name, u"..") == 0; }

bool IsRealFolder(const CDuiString& path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const CDuiString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Moves every file below `from` to the same place below `to`. A folder of the
// package merges into a folder of the same name; whatever else stands where a
// package entry goes (a file, a link, or a folder where the package has a
// file) is moved aside first, so nothing is written through a link. A link
// in the package fails the move. Stops at the first step that fails; the
// journal then holds what to undo.
bool MoveTree(const CDuiString& from, const CDuiString& to, InstallJournal& journal) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(from + u"\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool moved = true;
  do {
    if (IsDots(entry.cFileName)) continue;
    CDuiString source = from + u"\\" + entry.cFileName;
    CDuiString target = to + u"\\" + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      moved = false;  // a package's link is refused, neither followed nor put in place
    } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!IsRealFolder(target)) {
        moved = (!Exists(target) || journal.MoveAside(target)) && CreateDirectoryW(target, nullptr);
        if (moved) journal.RecordAdded(target, true);
      }
      moved = moved && MoveTree(source, target, journal);
    } else {
      moved = (!Exists(target) || journal.MoveAside(target)) &&
              MoveFileExW(source, target, MOVEFILE_COPY_ALLOWED);
      if (moved) journal.RecordAdded(target, false);
    }
  } while (moved && FindNextFileW(find, &entry));
  FindClose(find);
  return moved;
}

}  // namespace

bool InstallPackage(const CDuiString& archivePath, const CDuiString& clientFolder) {
  CDuiString staging = archivePath + u".unpack";
  CDuiString backup = archivePath + u".backup";
  // Left by a run that was cut short.
  DeleteFolderTree(staging);
  DeleteFolderTree(backup);
  bool installed = Un7z(archivePath, staging) == UN7Z_OK;
  if (installed) {
    InstallJournal journal(backup);
    installed = MoveTree(staging, clientFolder, journal);
    if (installed)
      journal.Commit();
    else
      journal.RollBack();
  }
  DeleteFolderTree(staging);
  return installed;
}
