// The updater's side of clientVer.dat: read and written in its own folder,
// refreshed from the update server after an installation.
#include <cstdio>
#include <cstring>

#include "DownLoad.h"
#include "FileHelpers.h"
#include "SaveWholeFile.h"
#include "UpdaterServices.h"

using DuiLib::CDuiString;

namespace {

// A value longer than its field is cut so that the field keeps its terminator.
template <size_t Width>
void CopyField(WCHAR (&field)[Width], const CDuiString& value) {
  size_t length = std::min(static_cast<size_t>(value.GetLength()), Width - 1);
  std::memset(field, 0, sizeof field);
  std::memcpy(field, value.GetData(), length * sizeof(WCHAR));
}

CDuiString OwnVersionFile() { return GetExeDir(0) + kClientVersionFile; }

}  // namespace

bool CDownLoad::ReadClientVersion() { return ReadClientVersionFile(OwnVersionFile(), versionRecord); }

bool CDownLoad::WriteClientVersion() {
  return SaveWholeFile(OwnVersionFile(), &versionRecord, sizeof versionRecord) == FileSave::kSaved;
}

void CDownLoad::RefreshVersionRecord() {
  // Tested against the working folder, read from the own folder: one file in normal use.
  if (FileExists(kClientVersionFile))
    ReadClientVersion();
  else
    versionRecord = MakeDefaultClientVersion();
  CDuiString reply = updater::QueryClientUpdate(versionRecord.version);
  if (reply.Find(u"null") < 0) {
    CopyField(versionRecord.version, updater::GetJsonValue(reply, u"version"));
    CopyField(versionRecord.path, updater::GetJsonValue(reply, u"path"));
    CopyField(versionRecord.size, updater::GetJsonValue(reply, u"size"));
    CopyField(versionRecord.updates, updater::GetJsonValue(reply, u"updates"));
  }
  WriteClientVersion();
}
