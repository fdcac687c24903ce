// Installing an update package over the client folder as one step: the
// archive is unpacked into a staging folder beside it first, and its files
// replace the client's only when the whole archive unpacked. Replacing is
// whole or not at all: when one entry cannot be put in place, every entry
// already replaced is put back and every one added is removed.
#pragma once

#include <dui/UIString.h>

// True when every file of the archive now lies in the client folder. False
// otherwise, and the client folder is then as it was (should putting an
// entry back fail too, the entries still moved aside stay in the backup
// folder beside the archive). The staging folder is gone afterwards,
// whatever happened.
bool InstallPackage(const DuiLib::CDuiString& archivePath, const DuiLib::CDuiString& clientFolder);
