/*
 * Splits the updater's one command-line text into the package URL and the client folder.
 */
#include "UpdateCommandLine.h"

using DuiLib::CDuiString;

bool SplitUpdateCommandLine(const CDuiString& updateCommandLine, CDuiString& packageUrl,
                            CDuiString& clientFolder) {
  if (updateCommandLine.IsEmpty()) return false;
  int split = updateCommandLine.Find(u".7z ");
  if (split < 0) return false;
  packageUrl = updateCommandLine.Left(split + 3);
  clientFolder = updateCommandLine.Mid(split + 4);
  return true;
}
