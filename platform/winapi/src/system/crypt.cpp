/*
 * Provides data protection, random bytes and wiped memory blocks for this Windows API layer, using
 * libsodium. CryptProtectData and CryptUnprotectData each get a per-user 32-byte key from LoadKey.
 * LoadKey creates the key folder, checks who owns it and who may write to it, and reads the key
 * file. If the file is missing, it creates it once by linking a temporary file into place, then
 * optionally mixes the caller's entropy into the key. A sealed blob is the marker, a random nonce
 * and a secretbox (MAC, then ciphertext). It comes back in a LocalAlloc block that the caller
 * releases with LocalFree, which wipes it.
 */
#include "winapi/crypt.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "regular_file.h"
#include "winapi/errors.h"

namespace {

const unsigned char kMarker[4] = {'V', 'Q', 'P', '1'};
// With libsodium's secretbox sizes (24-byte nonce, 16-byte MAC) this is 4 + 24 + 16 = 44, so a
// 10-byte secret seals to a 54-byte blob.
const size_t kOverhead = sizeof kMarker + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

// LocalAlloc blocks carry their size in front, so LocalFree can wipe them.
const size_t kHeader = 16;

// Key bytes live on the stack, and the destructor wipes them on every return path, early failures
// included.
struct Key {
  unsigned char bytes[crypto_secretbox_KEYBYTES];
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

// $XDG_CONFIG_HOME counts only when it is an absolute path; otherwise $HOME/.config is used. With
// HOME unset or empty the result is empty, which LoadKey reports as ERROR_PATH_NOT_FOUND.
std::string KeyFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/velquin";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::string();
  return std::string(home) + "/.config/velquin";
}

// Creates each ancestor in turn with mode 0700 and treats EEXIST as success. For
// "/h/u/.config/velquin" it tries "/h", "/h/u", "/h/u/.config" and then the whole path, because
// the last find returns npos and substr then takes everything. Folders that already exist keep
// their mode, which CheckKeyFolder judges next.
bool MakeFolders(const std::string& folder) {
  size_t slash = 0;
  do {
    slash = folder.find('/', slash + 1);
    if (mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  } while (slash != std::string::npos);
  return true;
}

// Others who can write to the key's folder could replace or delete the key
// (every remembered password would then read back empty): refused.
DWORD CheckKeyFolder(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return winapi::ErrorFromErrno(errno);
  // The folder must be a directory owned by the effective user, with neither the group nor the
  // other write bit (022) set.
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 022) != 0)
    return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// Reads the key; refuses a link, anything but a regular file (so a pipe
// planted at its name cannot hang us), and a file that others could read or
// that is not ours.
DWORD ReadKeyFile(const std::string& path, Key& key) {
  // O_NOFOLLOW makes a link at the key's name fail with ELOOP, which is reported as access denied.
  // LoadKey creates a key only when this returns ERROR_FILE_NOT_FOUND.
  int fd = winapi::OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return errno == ELOOP ? ERROR_ACCESS_DENIED : winapi::ErrorFromErrno(errno);
  struct stat info;
  DWORD result = ERROR_SUCCESS;
  // Any group or other permission bit, a size other than the key length, or a short read rejects
  // the file, so part of a key is never used.
  if (fstat(fd, &info) != 0 || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0 || info.st_size != static_cast<off_t>(sizeof key.bytes) ||
      read(fd, key.bytes, sizeof key.bytes) != static_cast<ssize_t>(sizeof key.bytes))
    result = ERROR_ACCESS_DENIED;
  close(fd);
  return result;
}

// Writes a fresh key under a temporary name and links it into place, so a
// reader never sees half a key and two first users agree on one key.
DWORD CreateKeyFile(const std::string& folder, const std::string& path) {
  std::string temp = folder + "/.protect.key.XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return winapi::ErrorFromErrno(errno);
  Key key;
  randombytes_buf(key.bytes, sizeof key.bytes);
  // The mode is narrowed to 0600 and the data is flushed before the file gets its public name, so
  // a linked key is private and already on disk.
  bool written = fchmod(fd, 0600) == 0 &&
                 write(fd, key.bytes, sizeof key.bytes) == static_cast<ssize_t>(sizeof key.bytes) &&
                 fsync(fd) == 0;
  close(fd);
  DWORD result = ERROR_SUCCESS;
  if (!written)
    result = ERROR_ACCESS_DENIED;
  else if (link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
    result = winapi::ErrorFromErrno(errno);
  // The temporary name is removed on every path. After a successful link the key stays reachable
  // under path.
  unlink(temp.c_str());
  return result;
}

DWORD LoadKey(const DATA_BLOB* entropy, Key& key) {
  if (sodium_init() < 0) return ERROR_INVALID_FUNCTION;
  std::string folder = KeyFolder();
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  std::string path = folder + "/protect.key";
  if (!MakeFolders(folder)) return winapi::ErrorFromErrno(errno);
  DWORD result = CheckKeyFolder(folder);
  if (result == ERROR_SUCCESS) result = ReadKeyFile(path, key);
  // Only a missing key file leads to creation; any other error, such as a refused folder or file,
  // is returned as it is.
  if (result == ERROR_FILE_NOT_FOUND) {
    result = CreateKeyFile(folder, path);
    if (result == ERROR_SUCCESS) result = ReadKeyFile(path, key);
  }
  // With non-empty entropy the key becomes a BLAKE2b hash of the entropy, keyed with the file key,
  // so unsealing needs the same entropy. Null and zero-length entropy both leave the file key
  // unchanged and can be swapped for each other.
  if (result == ERROR_SUCCESS && entropy && entropy->cbData > 0) {
    Key mixed;
    crypto_generichash(mixed.bytes, sizeof mixed.bytes, entropy->pbData, entropy->cbData,
                       key.bytes, sizeof key.bytes);
    std::memcpy(key.bytes, mixed.bytes, sizeof key.bytes);
  }
  return result;
}

// A blob is usable when it is non-null and is either empty or has a data pointer.
bool ValidBlob(const DATA_BLOB* blob) { return blob && (blob->cbData == 0 || blob->pbData); }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

// The flags are ignored. The block is zero-filled and records the requested size in its first
// bytes, and the caller gets the address just past the 16-byte header.
HLOCAL LocalAlloc(UINT, SIZE_T bytes) {
  // Rejects sizes whose header addition would overflow size_t.
  if (bytes > SIZE_MAX - kHeader) return nullptr;
  auto* block = static_cast<unsigned char*>(std::calloc(1, kHeader + bytes));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(block, &bytes, sizeof bytes);
  return block + kHeader;
}

// Reads back the size stored by LocalAlloc and wipes the header and the data before freeing; null
// is accepted and ignored.
HLOCAL LocalFree(HLOCAL memory) {
  if (!memory) return nullptr;
  auto* block = static_cast<unsigned char*>(memory) - kHeader;
  SIZE_T bytes;
  std::memcpy(&bytes, block, sizeof bytes);
  sodium_memzero(block, kHeader + bytes);
  std::free(block);
  return nullptr;
}

BOOLEAN RtlGenRandom(PVOID buffer, ULONG length) {
  // libsodium must be initialised before randombytes_buf; a null buffer is accepted only when
  // length is zero.
  if (sodium_init() < 0 || (!buffer && length > 0)) return FALSE;
  randombytes_buf(buffer, length);
  return TRUE;
}

BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR, DATA_BLOB* optionalEntropy, LPVOID,
                      CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* out) {
  if (!ValidBlob(in) || !out || (optionalEntropy && !ValidBlob(optionalEntropy)) ||
      in->cbData > UINT32_MAX - kOverhead)
    return Fail(ERROR_INVALID_PARAMETER);
  Key key;
  DWORD error = LoadKey(optionalEntropy, key);
  if (error != ERROR_SUCCESS) return Fail(error);
  DWORD size = static_cast<DWORD>(in->cbData + kOverhead);
  auto* sealed = static_cast<unsigned char*>(LocalAlloc(LPTR, size));
  if (!sealed) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  unsigned char* nonce = sealed + sizeof kMarker;
  std::memcpy(sealed, kMarker, sizeof kMarker);
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  // Writes the 16-byte MAC and then the ciphertext, in->cbData + 16 bytes in all, which fills
  // exactly the rest of the block after marker and nonce.
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, in->pbData, in->cbData, nonce,
                        key.bytes);
  out->cbData = size;
  // The caller owns this block and must release it with LocalFree.
  out->pbData = sealed;
  return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* optionalEntropy, LPVOID,
                        CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* out) {
  // The description is always cleared; sealed blobs carry none.
  if (description) *description = nullptr;
  if (!ValidBlob(in) || !out || (optionalEntropy && !ValidBlob(optionalEntropy)))
    return Fail(ERROR_INVALID_PARAMETER);
  // The length is checked before the marker is compared, so memcmp never reads past a short blob.
  if (in->cbData < kOverhead || std::memcmp(in->pbData, kMarker, sizeof kMarker) != 0)
    return Fail(ERROR_INVALID_DATA);
  Key key;
  DWORD error = LoadKey(optionalEntropy, key);
  if (error != ERROR_SUCCESS) return Fail(error);
  DWORD size = static_cast<DWORD>(in->cbData - kOverhead);
  // One spare byte, so an empty result still has a block to free.
  auto* plain = static_cast<unsigned char*>(LocalAlloc(LPTR, size + 1));
  if (!plain) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  const unsigned char* nonce = in->pbData + sizeof kMarker;
  // The MAC is verified before anything is written as output. A wrong key, different entropy or
  // any altered byte fails here with ERROR_INVALID_DATA.
  if (crypto_secretbox_open_easy(plain, nonce + crypto_secretbox_NONCEBYTES,
                                 in->cbData - sizeof kMarker - crypto_secretbox_NONCEBYTES, nonce,
                                 key.bytes) != 0) {
    LocalFree(plain);
    return Fail(ERROR_INVALID_DATA);
  }
  out->cbData = size;
  out->pbData = plain;
  return TRUE;
}
