#include <sys/statvfs.h>

#include <cerrno>
#include <string>

#include "mapped_path.h"
#include "winapi/errors.h"
#include "winapi/files.h"

namespace winapi {
namespace {

bool IsDriveZ(std::u16string_view path) {
  return path.size() >= 2 && (path[0] == u'Z' || path[0] == u'z') && path[1] == u':';
}

// The folder a drive query is about. A bare "Z:" names the drive, whose
// root is the POSIX root, not the current folder: the answer must not hang
// on where a program was started. No path at all is the current folder's.
bool QueryFolder(LPCWSTR path, std::string& posix) {
  if (!path) {
    posix = ".";
    return true;
  }
  if (std::u16string_view(path) == u"Z:" || std::u16string_view(path) == u"z:") {
    posix = "/";
    return true;
  }
  return MapPathArgument(path, posix);
}

bool Query(LPCWSTR path, struct statvfs& info) {
  std::string posix;
  if (!QueryFolder(path, posix)) return false;
  if (statvfs(posix.c_str(), &info) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return false;
  }
  return true;
}

DWORD Clamp(unsigned long long value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value); }

}  // namespace
}  // namespace winapi

using namespace winapi;

DWORD GetLogicalDrives() { return 1u << ('Z' - 'A'); }

DWORD GetLogicalDriveStringsW(DWORD bufferLength, LPWSTR buffer) {
  static const WCHAR kDrives[] = u"Z:\\\0";  // one root, then the empty string
  const DWORD length = 4;                    // without the final NUL
  if (!buffer || bufferLength <= length) return length + 1;
  for (DWORD i = 0; i <= length; ++i) buffer[i] = kDrives[i];
  return length;
}

UINT GetDriveTypeW(LPCWSTR rootPath) {
  if (!rootPath) return DRIVE_FIXED;  // the current folder's drive
  std::u16string_view root(rootPath);
  if (!IsDriveZ(root) || (root.size() > 2 && root != u"Z:\\" && root != u"z:\\" &&
                          root != u"Z:/" && root != u"z:/"))
    return DRIVE_NO_ROOT_DIR;
  return DRIVE_FIXED;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR folder, PULARGE_INTEGER freeBytesForCaller,
                         PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes) {
  struct statvfs info;
  if (!Query(folder, info)) return FALSE;
  unsigned long long unit = info.f_frsize;
  if (freeBytesForCaller) freeBytesForCaller->QuadPart = info.f_bavail * unit;
  if (totalBytes) totalBytes->QuadPart = info.f_blocks * unit;
  if (totalFreeBytes) totalFreeBytes->QuadPart = info.f_bfree * unit;
  return TRUE;
}

BOOL GetDiskFreeSpaceW(LPCWSTR rootPath, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters) {
  struct statvfs info;
  if (!Query(rootPath, info)) return FALSE;
  if (sectorsPerCluster) *sectorsPerCluster = 1;
  if (bytesPerSector) *bytesPerSector = static_cast<DWORD>(info.f_frsize);
  if (freeClusters) *freeClusters = Clamp(info.f_bavail);
  if (totalClusters) *totalClusters = Clamp(info.f_blocks);
  return TRUE;
}
