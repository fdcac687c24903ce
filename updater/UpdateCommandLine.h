// The updater's command line, `UpdateCommandLine`: the package URL (ending in
// ".7z"), one blank and the client folder, taken whole as one text.
#pragma once

#include <dui/UIString.h>

// Splits at the first ".7z " (case-sensitive): the URL keeps ".7z", the
// folder is everything after the blank, possibly empty. False for an empty
// text or one without ".7z "; the two pieces are then left as they were.
bool SplitUpdateCommandLine(const DuiLib::CDuiString& updateCommandLine,
                            DuiLib::CDuiString& packageUrl, DuiLib::CDuiString& clientFolder);
