// Where the engine leaves a downloaded package and under which name the
// client and the updater take it up: both run their own engine over the
// program folder's download folder.
#pragma once

#include <dui/UIString.h>

#include <string>

// programFolder (with its trailing backslash) + "KJ_DowndLoads": the folder
// the engine downloads into.
DuiLib::CDuiString DownloadFolder(const DuiLib::CDuiString& programFolder);

// The package that the engine reports at enginePath: the download folder +
// "\" + the path's file name (its part after the last "/", or all of it),
// read in the ANSI code page. Empty when that name is not one plain file
// name (IsPlainFileName): aria2 keeps "\" in a saved name, so the name could
// lead out of the download folder, and such a package is neither unpacked
// nor deleted.
DuiLib::CDuiString DownloadedPackagePath(const DuiLib::CDuiString& programFolder,
                                         const std::string& enginePath);
