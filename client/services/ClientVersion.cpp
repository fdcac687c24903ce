/*
 * Keeps the client version record. It holds the defaults at start and takes the raw bytes of
 * clientVer.dat when that file can be read.
 */
#include "ClientVersion.h"

#include <cstdio>
#include <cstring>

const WCHAR kClientVersionFile[] = u"clientVer.dat";
const WCHAR kDefaultClientVersion[] = u"1.0.0";

ClientVersionRecord MakeDefaultClientVersion() {
  ClientVersionRecord record = {};
  // sizeof includes the NUL.
  std::memcpy(record.version, kDefaultClientVersion, sizeof(kDefaultClientVersion));
  return record;
}

ClientVersionRecord g_clientVersion = MakeDefaultClientVersion();

bool ReadClientVersionFile(LPCWSTR path, ClientVersionRecord& record) {
  // Mode rb+ opens only an existing file that can also be opened for writing.
  FILE* file = _wfopen(path, u"rb+");
  if (!file) return false;
  // A short or failed read leaves the rest of the record as it was.
  fread(&record, 1, sizeof(record), file);
  fclose(file);
  // Readers take each field up to its first NUL, never past its end.
  record.path[254] = 0;
  record.version[19] = 0;
  record.size[19] = 0;
  record.updates[19] = 0;
  return true;
}

bool ReadClientVersion() { return ReadClientVersionFile(kClientVersionFile, g_clientVersion); }
