// The installed client version, clientVer.dat: four UTF-16 fields, 630 bytes.
// Written by the updater only; the client reads it from its working folder.
#pragma once

#include <windows.h>

struct ClientVersionRecord {
  WCHAR path[255];  // address of the last installed update package
  WCHAR version[20];
  WCHAR size[20];
  WCHAR updates[20];
};
static_assert(sizeof(ClientVersionRecord) == 630, "clientVer.dat holds exactly one record");

extern const WCHAR kClientVersionFile[];  // "clientVer.dat"
extern const WCHAR kDefaultClientVersion[];  // "1.0.0"

// Version "1.0.0", the other fields empty.
ClientVersionRecord MakeDefaultClientVersion();

// The client's record: the defaults until ReadClientVersion succeeds.
extern ClientVersionRecord g_clientVersion;

// Reads clientVer.dat of the current working folder into g_clientVersion;
// false, with the record unchanged, when the file cannot be opened.
bool ReadClientVersion();
// Reads one record from a file; a shorter file fills only what it holds.
bool ReadClientVersionFile(LPCWSTR path, ClientVersionRecord& record);
