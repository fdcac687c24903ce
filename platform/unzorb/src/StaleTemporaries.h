// What unpacks that were interrupted (a killed program, a lost machine)
// left behind: their temporary entries, which no later unpack would ever
// rename or remove.
#pragma once

namespace unzorb {

// Removes, below the folder open at folderFd, every temporary entry that no
// unpack at work can still own: those of processes that have ended, and
// those of this process's id that it has not named yet (an earlier process
// had the id). Links are removed as links and never followed.
void RemoveStaleTemporaries(int folderFd);

}  // namespace unzorb
