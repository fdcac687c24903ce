// Installing an update package over the client folder as one step: the
// archive is unpacked into a staging folder beside it first, and its files
// replace the client's only when the whole archive unpacked. A damaged or
// refused package leaves the client folder as it was.
#pragma once

#include <dui/UIString.h>

// True when every file of the archive now lies in the client folder. The
// staging folder is gone afterwards, whatever happened.
bool InstallPackage(const DuiLib::CDuiString& archivePath, const DuiLib::CDuiString& clientFolder);
