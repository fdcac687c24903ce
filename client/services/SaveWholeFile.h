// Saving a file whole: the new content goes to a new file beside it, which
// then takes the file's name in one step. A crash leaves the old content or
// the new one, and no link is ever written through: a link at the file's
// name is replaced by the file (a hard link's other name keeps its content),
// and a name already taken by anything is never opened for writing.
#pragma once

#include <cstddef>

#include <dui/UIString.h>

enum class FileSave {
  kSaved,
  kNotCreated,  // no temporary could be made (a missing or read-only folder)
  kNotWritten,  // the content did not reach the disk or could not take the name
};

// Who may read and write the saved file.
enum class FileAccess {
  kAsNewFiles,  // as a new file lets them (the program's own records)
  kOwnerOnly,   // its owner alone (a teacher's own data)
};

// Writes size bytes to a temporary beside path, created new with `access`,
// and renames it to path once it is on the disk. When the save fails, path
// and its folder are as they were.
FileSave SaveWholeFile(const DuiLib::CDuiString& path, const void* bytes, size_t size,
                       FileAccess access = FileAccess::kAsNewFiles);

// The temporary that a save of path makes first. Whatever file or link lies
// at that name (a crash's leftover, a planted link) is removed first; only
// when the name is still taken (a folder lies there) does the save take
// a longer one of its own beside it.
DuiLib::CDuiString SaveTemporary(const DuiLib::CDuiString& path);
