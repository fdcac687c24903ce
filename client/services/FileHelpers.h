// Small file-system helpers of the client: the program folder, file tests,
// the user's default browser and user names as file names.
#pragma once

#include <dui/UIString.h>

// The program folder; flag 0 keeps a trailing backslash, any other drops it.
DuiLib::CDuiString GetExeDir(int flag);
// False when the program's own path is too long for the file calls
// (MAX_PATH): GetExeDir would then give a folder cut short, another folder.
bool ProgramPathFits();

// True when path names an existing file that is not a folder.
bool FileExists(const DuiLib::CDuiString& path);

// The default browser's program, or "iexplore.exe" when none is registered.
DuiLib::CDuiString GetDefaultBrowserPath();

// The user name as it may stand in a file name: every character a file name
// cannot hold becomes "_", and a name of full stops only becomes "_".
DuiLib::CDuiString UserFileName(const DuiLib::CDuiString& userName);

// True when name is one plain file name: not empty, not "." or "..", and
// without separators, a drive colon, wildcards or other characters that a
// file name cannot hold. A downloaded package is taken only under such a
// name, so that its path stays inside the download folder.
bool IsPlainFileName(const DuiLib::CDuiString& name);

// Deletes folder with everything in it, whatever the names and depth below
// it; a link is removed as a link. What cannot be deleted stays.
void DeleteFolderTree(const DuiLib::CDuiString& folder);
