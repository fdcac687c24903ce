// What an installation has changed in the client folder, step by step, so
// that a failed one can be undone whole. Entries that a package replaces are
// moved aside into a backup folder (one rename each, whatever they hold)
// rather than overwritten, so that undoing a step is a rename back.
#pragma once

#include <vector>

#include <dui/UIString.h>

class InstallJournal {
 public:
  // backupFolder: where replaced entries wait; made on first use.
  explicit InstallJournal(const DuiLib::CDuiString& backupFolder) : backupFolder_(backupFolder) {}

  // Moves the entry at path (a file, a folder with all it holds, a link) into
  // the backup folder. False when it cannot; nothing is recorded then.
  bool MoveAside(const DuiLib::CDuiString& path);
  // Records a file moved in, or a folder made, where nothing was.
  void RecordAdded(const DuiLib::CDuiString& path, bool isFolder);

  // Undoes every step, the last first: added entries are removed and the
  // entries moved aside go back. The backup folder is deleted when every step
  // was undone and kept otherwise, as it then holds the only copy of an old
  // entry. False when a step could not be undone.
  bool RollBack();
  // Keeps the installation: the entries moved aside are deleted.
  void Commit();

 private:
  struct Step {
    DuiLib::CDuiString path;
    DuiLib::CDuiString backup;  // empty: the entry was added
    bool isFolder = false;      // of an added entry
  };

  DuiLib::CDuiString backupFolder_;
  bool backupMade_ = false;
  std::vector<Step> steps_;
};
