// One drive of the machine, as the disk-space check describes it.
#pragma once

#include <dui/UIString.h>

class DriveInfo {
 public:
  DriveInfo() = default;
  explicit DriveInfo(WCHAR driveLetter);

  // The drive's root: its letter and a colon ("C:"); empty for none.
  const DuiLib::CDuiString& Root() const { return root; }
  // The free space as "12.05 G"; empty when the root is empty or the query
  // fails.
  DuiLib::CDuiString FreeSpaceText() const;

 private:
  DuiLib::CDuiString root;
};
