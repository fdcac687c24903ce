// The extraction worker: installs the downloaded package over the client
// folder off the UI thread.
#pragma once

#include <dui/UIString.h>

#include <functional>
#include <string>

// Called on the extraction's thread with whether the package was installed.
using ExtractionReport = std::function<void(bool installed)>;

// Unpacks the archive that the engine downloaded (enginePath: aria2's local
// path, only its file name after the last "/" is used) from the own folder's
// KJ_DowndLoads over clientFolder, deletes the archive and reports the
// outcome. Returns 0.
int ExtractPackage(const DuiLib::CDuiString& clientFolder, std::string enginePath,
                   const ExtractionReport& report);
