// config.dat in the updater's own folder (`DownloadIdRecord`): one 260-byte
// block holding the last package download's id as NUL-terminated narrow text.
#include <cstdio>
#include <cstring>

#include "DownLoad.h"
#include "FileHelpers.h"
#include "SaveWholeFile.h"

namespace {

constexpr size_t kRecordSize = 260;

DuiLib::CDuiString RecordFile() { return GetExeDir(0) + u"config.dat"; }

}  // namespace

HRESULT CDownLoad::SaveDownloadId() {
  char block[kRecordSize] = {};
  std::memcpy(block, gid.data(), std::min(gid.size(), kRecordSize - 1));
  FileSave saved = SaveWholeFile(RecordFile(), block, kRecordSize);
  if (saved == FileSave::kNotCreated) std::fputs("cannot open file\n", stdout);
  return saved == FileSave::kSaved ? S_OK : E_FAIL;
}

HRESULT CDownLoad::LoadDownloadId() {
  FILE* file = _wfopen(RecordFile(), u"rb");
  if (!file) return E_FAIL;
  char block[kRecordSize] = {};
  size_t got = fread(block, 1, kRecordSize, file);
  fclose(file);
  // Never past the block, also when it holds no NUL.
  gid.assign(block, strnlen(block, got));
  return S_OK;
}
