/*
 * Records each change an installation makes to the client folder, in order, so that RollBack can
 * reverse the changes last first. The backup folder is created on the first MoveAside, and both
 * Commit and RollBack empty the record.
 */
#include "InstallJournal.h"

#include <windows.h>

#include "FileHelpers.h"

using DuiLib::CDuiString;

bool InstallJournal::MoveAside(const CDuiString& path) {
  if (!backupMade_) {
    if (!CreateDirectoryW(backupFolder_, nullptr)) return false;
    backupMade_ = true;
  }
  // Numbered names keep every backup path short and distinct.
  CDuiString backup;
  // The name is the number of steps recorded so far, and added entries count too. So with two
  // earlier steps the backup is backupFolder\2, and names may skip numbers but never repeat.
  backup.Format(u"%s\\%u", backupFolder_.GetData(), static_cast<unsigned>(steps_.size()));
  if (!MoveFileExW(path, backup, MOVEFILE_COPY_ALLOWED)) return false;
  steps_.push_back({path, backup, false});
  return true;
}

void InstallJournal::RecordAdded(const CDuiString& path, bool isFolder) {
  steps_.push_back({path, CDuiString(), isFolder});
}

bool InstallJournal::RollBack() {
  bool undone = true;
  for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
    bool stepUndone;
    if (!step->backup.IsEmpty())
      stepUndone = MoveFileExW(step->backup, step->path, MOVEFILE_COPY_ALLOWED);
    else if (step->isFolder)
      stepUndone = RemoveDirectoryW(step->path);
    else
      stepUndone = DeleteFileW(step->path);
    // A failed step does not stop the loop: the remaining steps are still undone, and the result
    // stays false.
    undone = stepUndone && undone;
  }
  steps_.clear();
  // Empty once every entry went back; anything left in it is kept.
  if (backupMade_ && undone) RemoveDirectoryW(backupFolder_);
  return undone;
}

void InstallJournal::Commit() {
  steps_.clear();
  // DeleteFolderTree removes the backups with their contents, whereas RemoveDirectoryW in RollBack
  // only succeeds on an empty folder.
  if (backupMade_) DeleteFolderTree(backupFolder_);
}
