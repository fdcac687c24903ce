// The extraction worker: installs the downloaded package over the client
// folder off the UI thread.
#pragma once

#include <string>

class CDownLoad;

// Unpacks the archive that the engine downloaded (enginePath: aria2's local
// path, only its file name after the last "/" is used) from the own folder's
// KJ_DowndLoads over the window's client folder, deletes the archive and
// reports to the window, whose UI thread shows the outcome and arms the
// restart. Returns 0.
int ExtractPackage(CDownLoad* window, std::string enginePath);
