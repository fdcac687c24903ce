#include "UserRecord.h"

#include <cstdio>
#include <cstring>

namespace {

using DuiLib::CDuiString;

const size_t kFieldBytes = sizeof(WCHAR) * kUserFieldLength;
// A protected password field: this marker unit, the protected block's length
// in bytes, then the block. A typed password never starts with U+FFFF, which
// is no character, so a plain password written earlier is told apart.
const WCHAR kProtectedMarker = 0xFFFF;
const size_t kProtectedHeaderBytes = 2 * sizeof(WCHAR);
const size_t kProtectedBlockRoom = kFieldBytes - kProtectedHeaderBytes;

void Terminate(WCHAR (&field)[kUserFieldLength]) { field[kUserFieldLength - 1] = 0; }

// The password field as stored: the protected block of the password's
// characters. A password whose block does not fit, or that cannot be
// protected, is not stored at all (the field stays empty) rather than kept
// readable.
void ProtectPassword(const WCHAR (&password)[kUserFieldLength], BYTE (&stored)[kFieldBytes]) {
  std::memset(stored, 0, sizeof(stored));
  size_t length = 0;
  while (length < kUserFieldLength - 1 && password[length]) ++length;
  if (length == 0) return;

  DATA_BLOB plain = {static_cast<DWORD>(length * sizeof(WCHAR)),
                     reinterpret_cast<BYTE*>(const_cast<WCHAR*>(password))};
  DATA_BLOB sealed = {};
  if (!CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &sealed))
    return;
  if (sealed.cbData <= kProtectedBlockRoom) {
    WCHAR header[2] = {kProtectedMarker, static_cast<WCHAR>(sealed.cbData)};
    std::memcpy(stored, header, kProtectedHeaderBytes);
    std::memcpy(stored + kProtectedHeaderBytes, sealed.pbData, sealed.cbData);
  }
  LocalFree(sealed.pbData);
}

// Turns the stored field back into the plain password in place. A plain
// field stays as it is; a protected one that cannot be opened (another
// user's, or changed) gives the empty password.
void UnprotectPassword(WCHAR (&field)[kUserFieldLength]) {
  if (field[0] != kProtectedMarker) {
    Terminate(field);
    return;
  }
  size_t sealedBytes = field[1];
  BYTE block[kProtectedBlockRoom];
  std::memcpy(block, reinterpret_cast<const BYTE*>(field) + kProtectedHeaderBytes, sizeof(block));
  std::memset(field, 0, sizeof(field));
  if (sealedBytes == 0 || sealedBytes > kProtectedBlockRoom) return;

  DATA_BLOB sealed = {static_cast<DWORD>(sealedBytes), block};
  DATA_BLOB plain = {};
  if (!CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &plain))
    return;
  size_t units = plain.cbData / sizeof(WCHAR);
  if (units < kUserFieldLength) std::memcpy(field, plain.pbData, units * sizeof(WCHAR));
  LocalFree(plain.pbData);  // wipes the plain password
}

}  // namespace

void SetUserField(WCHAR (&field)[kUserFieldLength], const CDuiString& text) {
  swprintf_s(field, kUserFieldLength, u"%s", text.GetData());
}

UserRecord MakeUserRecord(const CDuiString& userName, const CDuiString& password,
                          const CDuiString& savePass, const CDuiString& directUse,
                          const CDuiString& version, const CDuiString& userId,
                          const CDuiString& schoolPic, const CDuiString& schoolName) {
  UserRecord record = {};
  SetUserField(record.userName, userName);
  SetUserField(record.password, password);
  SetUserField(record.savePass, savePass);
  SetUserField(record.directUse, directUse);
  SetUserField(record.version, version);
  SetUserField(record.userId, userId);
  SetUserField(record.schoolPic, schoolPic);
  SetUserField(record.schoolName, schoolName);
  return record;
}

UserRecord MakeDefaultUserRecord() {
  return MakeUserRecord(u"", u"", u"false", u"false", u"1.0.0", u"", u"", u"");
}

bool WriteUserRecord(LPCWSTR path, const UserRecord& record) {
  FILE* file = _wfopen(path, u"wb+");
  if (!file) return false;
  BYTE protectedPassword[kFieldBytes];
  ProtectPassword(record.password, protectedPassword);
  const void* fields[] = {record.userName,  protectedPassword, record.savePass,
                          record.directUse, record.version,    record.userId,
                          record.schoolPic, record.schoolName};
  bool written = true;
  for (const void* field : fields) written = written && fwrite(field, kFieldBytes, 1, file) == 1;
  SecureZeroMemory(protectedPassword, sizeof(protectedPassword));
  // The data reaches the file only when it is closed.
  return fclose(file) == 0 && written;
}

bool ReadUserRecord(LPCWSTR path, UserRecord& record) {
  FILE* file = _wfopen(path, u"rb");
  if (!file) return false;
  WCHAR(*fields[])[kUserFieldLength] = {&record.userName, &record.password, &record.savePass,
                                        &record.directUse, &record.version, &record.userId,
                                        &record.schoolPic, &record.schoolName};
  for (auto* field : fields) {
    // A short file fills only what it holds; a field it ends inside keeps
    // the rest of its earlier content.
    size_t read = fread(*field, 1, kFieldBytes, file);
    if (field == &record.password && read > 0)
      UnprotectPassword(*field);
    else
      Terminate(*field);
    if (read < kFieldBytes) break;
  }
  fclose(file);
  return true;
}
