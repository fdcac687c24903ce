#include "UserRecord.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "CompactPassword.h"
#include "SaveWholeFile.h"

namespace {

using DuiLib::CDuiString;

const size_t kFieldBytes = sizeof(WCHAR) * kUserFieldLength;
// A protected password field: a marker unit, a count, then the protected
// block. U+FFFE and U+FFFF are no characters, so a typed password never
// starts with them and a plain password written earlier is told apart.
// Marker U+FFFE: the block protects the password's compact form
// (CompactPassword.h), the count is its number of characters. Marker U+FFFF
// (the form written before the compact one, and still written for a
// password that has no compact form): the block protects the UTF-16
// characters, the count is the block's length in bytes.
const WCHAR kCompactMarker = 0xFFFE;
const WCHAR kUtf16Marker = 0xFFFF;
const size_t kProtectedHeaderBytes = 2 * sizeof(WCHAR);
// What protection adds to the plain bytes (winapi/crypt.h).
const size_t kProtectionBytes = 44;
const size_t kProtectedBlockRoom = kFieldBytes - kProtectedHeaderBytes;

void Terminate(WCHAR (&field)[kUserFieldLength]) { field[kUserFieldLength - 1] = 0; }

// Writes the header and the protected block of the plain bytes into
// stored; false when they cannot be protected or do not fit.
bool StoreProtected(WCHAR marker, size_t count, const void* plainBytes, size_t plainSize,
                    BYTE (&stored)[kFieldBytes]) {
  DATA_BLOB plain = {static_cast<DWORD>(plainSize),
                     static_cast<BYTE*>(const_cast<void*>(plainBytes))};
  DATA_BLOB sealed = {};
  if (!CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &sealed))
    return false;
  // Readers work out the block's length from the header.
  bool fits = sealed.cbData == plainSize + kProtectionBytes && sealed.cbData <= kProtectedBlockRoom;
  if (fits) {
    WCHAR header[2] = {marker, static_cast<WCHAR>(count)};
    std::memcpy(stored, header, kProtectedHeaderBytes);
    std::memcpy(stored + kProtectedHeaderBytes, sealed.pbData, sealed.cbData);
  }
  LocalFree(sealed.pbData);
  return fits;
}

// The password field as stored: the protected block of the password's
// compact form, or of its UTF-16 characters when it has none. A password
// whose block does not fit, or that cannot be protected, is not stored at
// all (the field stays empty) rather than kept readable.
void ProtectPassword(const WCHAR (&password)[kUserFieldLength], BYTE (&stored)[kFieldBytes]) {
  std::memset(stored, 0, sizeof(stored));
  size_t length = 0;
  while (length < kUserFieldLength - 1 && password[length]) ++length;
  if (length == 0) return;

  if (std::optional<std::string> compact = PackPassword(std::u16string_view(password, length))) {
    StoreProtected(kCompactMarker, length, compact->data(), compact->size(), stored);
    SecureZeroMemory(compact->data(), compact->size());
    return;
  }
  size_t plainSize = length * sizeof(WCHAR);
  StoreProtected(kUtf16Marker, plainSize + kProtectionBytes, password, plainSize, stored);
}

// The plain bytes of a protected block, in the LocalAlloc memory of plain;
// false when it cannot be opened (another user's, or changed).
bool OpenProtected(BYTE* block, size_t sealedBytes, DATA_BLOB& plain) {
  if (sealedBytes == 0 || sealedBytes > kProtectedBlockRoom) return false;
  DATA_BLOB sealed = {static_cast<DWORD>(sealedBytes), block};
  return CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &plain);
}

// Turns the stored field back into the plain password in place. A plain
// field stays as it is; a protected one that cannot be opened (another
// user's, or changed) gives the empty password.
void UnprotectPassword(WCHAR (&field)[kUserFieldLength]) {
  WCHAR marker = field[0];
  if (marker != kCompactMarker && marker != kUtf16Marker) {
    Terminate(field);
    return;
  }
  size_t count = field[1];
  BYTE block[kProtectedBlockRoom];
  std::memcpy(block, reinterpret_cast<const BYTE*>(field) + kProtectedHeaderBytes, sizeof(block));
  std::memset(field, 0, sizeof(field));

  DATA_BLOB plain = {};
  if (marker == kUtf16Marker) {
    if (!OpenProtected(block, count, plain)) return;
    size_t units = plain.cbData / sizeof(WCHAR);
    if (units < kUserFieldLength) std::memcpy(field, plain.pbData, units * sizeof(WCHAR));
  } else {
    if (count >= kUserFieldLength ||
        !OpenProtected(block, CompactPasswordSize(count) + kProtectionBytes, plain))
      return;
    std::optional<std::u16string> text = UnpackPassword(
        std::string_view(reinterpret_cast<const char*>(plain.pbData), plain.cbData), count);
    if (text) {
      std::memcpy(field, text->data(), text->size() * sizeof(WCHAR));
      SecureZeroMemory(text->data(), text->size() * sizeof(WCHAR));
    }
  }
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
  BYTE protectedPassword[kFieldBytes];
  ProtectPassword(record.password, protectedPassword);
  const void* fields[] = {record.userName,  protectedPassword, record.savePass,
                          record.directUse, record.version,    record.userId,
                          record.schoolPic, record.schoolName};
  BYTE stored[sizeof(UserRecord)];
  for (size_t i = 0; i < std::size(fields); ++i)
    std::memcpy(stored + i * kFieldBytes, fields[i], kFieldBytes);
  // The remembered password is protected, but the name and school are the
  // teacher's own.
  bool saved =
      SaveWholeFile(path, stored, sizeof(stored), FileAccess::kOwnerOnly) == FileSave::kSaved;
  SecureZeroMemory(protectedPassword, sizeof(protectedPassword));
  SecureZeroMemory(stored, sizeof(stored));
  return saved;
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
