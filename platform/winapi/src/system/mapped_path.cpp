#include "mapped_path.h"

#include <cerrno>
#include <cstring>

#include "winapi/errors.h"
#include "winapi/paths.h"
#include "winapi/text.h"

namespace winapi {

bool MapPathArgument(LPCWSTR path, std::string& posix) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  size_t length = WideLength(path);
  if (length == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (length >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  if (!ToPosixPath(std::u16string_view(path, length), posix) || posix.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

bool MapCrtPath(const WCHAR* path, std::string& posix) {
  if (MapPathArgument(path, posix)) return true;
  errno = !path ? EINVAL : GetLastError() == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : ENOENT;
  return false;
}

bool MapAnsiPathArgument(const char* path, std::string& posix) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    errno = EINVAL;
    return false;
  }
  return MapCrtPath(FromAnsi(path).c_str(), posix);
}

DWORD CopyOutOrNeeded(const std::u16string& text, LPWSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return static_cast<DWORD>(text.size());
}

}  // namespace winapi
