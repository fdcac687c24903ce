// The remembered user, kept in userCfg.dat as eight UTF-16 fields of 260
// characters (4160 bytes). In memory the password is plain; in the file it is
// protected for the current user.
#pragma once

#include <windows.h>

#include <dui/UIString.h>

constexpr int kUserFieldLength = 260;

struct UserRecord {
  WCHAR userName[kUserFieldLength];
  WCHAR password[kUserFieldLength];
  WCHAR savePass[kUserFieldLength];   // "true" / "false"
  WCHAR directUse[kUserFieldLength];  // "true" / "false"
  WCHAR version[kUserFieldLength];    // "1.0.0"
  WCHAR userId[kUserFieldLength];
  WCHAR schoolPic[kUserFieldLength];
  WCHAR schoolName[kUserFieldLength];
};
static_assert(sizeof(UserRecord) == 4160, "userCfg.dat holds exactly one record");

UserRecord MakeUserRecord(const DuiLib::CDuiString& userName, const DuiLib::CDuiString& password,
                          const DuiLib::CDuiString& savePass, const DuiLib::CDuiString& directUse,
                          const DuiLib::CDuiString& version, const DuiLib::CDuiString& userId,
                          const DuiLib::CDuiString& schoolPic,
                          const DuiLib::CDuiString& schoolName);

// The record of a fresh installation: empty texts, both flags "false",
// version "1.0.0".
UserRecord MakeDefaultUserRecord();

// Copies text into a field, cut to what the field holds.
void SetUserField(WCHAR (&field)[kUserFieldLength], const DuiLib::CDuiString& text);

// False when the file cannot be opened; then the record is unchanged. A
// shorter file fills only what it holds.
bool ReadUserRecord(LPCWSTR path, UserRecord& record);
// False when the file cannot be created or written whole.
bool WriteUserRecord(LPCWSTR path, const UserRecord& record);
