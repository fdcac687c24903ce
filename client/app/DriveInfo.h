// The program drive's free space as the download start checks it, and the
// cache folders below MyCaChe.
#pragma once

#include <dui/UIString.h>

#include <cstdint>

#include "winapi/types.h"

// One drive, named by its letter. The one drive of the mapped file system
// spans several file systems, so a drive described from a folder is
// measured on the file system that holds that folder.
class DriveInfo {
 public:
  DriveInfo() = default;
  explicit DriveInfo(WCHAR letter);
  // The drive of folder (its first character), measured at folder.
  static DriveInfo OfFolder(const DuiLib::CDuiString& folder);

  const DuiLib::CDuiString& Root() const { return root_; }  // "C:"
  // "12.05 G"; the empty text when the drive cannot be asked.
  DuiLib::CDuiString FreeSpaceText() const;

 private:
  DuiLib::CDuiString root_;
  DuiLib::CDuiString measuredFolder_;  // empty: the root itself
};

// The free-space text of this many bytes: whole gibibytes and hundredths.
DuiLib::CDuiString FormatFreeSpace(uint64_t bytes);

// True when the free-space text reads as less than 1.5 G (the empty text
// reads as 0).
bool IsFreeSpaceShort(const DuiLib::CDuiString& freeSpaceText);

// Sets found when folder itself or one of its direct sub-folders has a name
// containing text; never clears it.
void FindCachedFolder(const DuiLib::CDuiString& folder, const DuiLib::CDuiString& text,
                      bool& found);
