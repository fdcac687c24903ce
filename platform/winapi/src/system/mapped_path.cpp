#include "mapped_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "winapi/errors.h"
#include "winapi/paths.h"
#include "winapi/text.h"

namespace winapi {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

constexpr std::u16string_view kVerbatimPrefix = u"\\\\?\\";
constexpr size_t kVerbatimPathLimit = 32767;

bool HasLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Windows drops what a POSIX file system would keep as part of a name: the
// single full stop that ends a folder name, and every full stop and blank
// that ends the last name ("f.txt. " is "f.txt"). A last name holding a
// wildcard is a search pattern and stays whole.
std::u16string DropTrailingDotsAndBlanks(std::u16string_view path) {
  std::u16string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::u16string name(path.substr(start, end - start));
    bool last = end == path.size();
    bool relative = name == u"." || name == u"..";
    if (last && !relative && name.find_first_of(u"*?") == std::u16string::npos) {
      while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
    } else if (!last && !relative && name.size() >= 2 && name.back() == u'.' &&
               name[name.size() - 2] != u'.') {
      name.pop_back();
    }
    out += name;
    if (last) break;
    out += path[end];
    start = end + 1;
  }
  return out;
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

// A device name in the last name of a path: the part before its first full
// stop, without trailing blanks, is CON, PRN, AUX, NUL, COM1-9 or LPT1-9.
std::u16string DeviceName(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  if (slash == std::u16string_view::npos && name.size() >= 2 && name[1] == u':') name.remove_prefix(2);
  name = name.substr(0, name.find(u'.'));
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  std::u16string upper;
  for (char16_t c : name) upper.push_back(Upper(c));
  if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL") return upper;
  if (upper.size() == 4 && (upper.compare(0, 3, u"COM") == 0 || upper.compare(0, 3, u"LPT") == 0) &&
      upper[3] >= u'1' && upper[3] <= u'9')
    return upper;
  return std::u16string();
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Windows takes a verbatim path only as an absolute path with its drive and
// hands its names to the file system as they stand: "." and ".." are names
// it refuses, never steps up, and "/" is a character no name may hold.
DWORD VerbatimPathError(std::u16string_view path) {
  if (path.find(u'/') != std::u16string_view::npos) return ERROR_INVALID_NAME;
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find(u'\\', start), path.size());
    std::u16string_view name = path.substr(start, end - start);
    if (name == u"." || name == u"..") return ERROR_INVALID_NAME;
    start = end + 1;
  }
  const bool drive = path.size() >= 3 && IsLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
  return drive ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool MapPathArgument(LPCWSTR path, std::string& posix, DeviceUse devices) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::u16string_view given(path, WideLength(path));
  // "\\?\" before a path takes it verbatim, as Windows does: up to 32,767
  // characters, names as they stand, no devices.
  const bool verbatim = given.substr(0, kVerbatimPrefix.size()) == kVerbatimPrefix;
  if (verbatim) given.remove_prefix(kVerbatimPrefix.size());
  if (given.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (given.size() >= (verbatim ? kVerbatimPathLimit : MAX_PATH)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // Two different lone surrogates would reach the file system as the same
  // replacement character, so they would name one file.
  if (HasLoneSurrogate(given)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (verbatim) {
    if (DWORD error = VerbatimPathError(given)) {
      SetLastError(error);
      return false;
    }
  }
  std::u16string windowsPath = verbatim ? std::u16string(given) : DropTrailingDotsAndBlanks(given);
  std::u16string device = verbatim ? std::u16string() : DeviceName(windowsPath);
  if (device == u"NUL" && devices == DeviceUse::kOpen) {
    posix = "/dev/null";
    return true;
  }
  // No other device exists here, and no call but an open may touch one.
  if (!device.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (!ToPosixPath(windowsPath, posix) || posix.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

bool MapCrtPath(const WCHAR* path, std::string& posix, DeviceUse devices) {
  if (MapPathArgument(path, posix, devices)) return true;
  DWORD error = GetLastError();
  errno = !path || error == ERROR_INVALID_NAME        ? EINVAL
          : error == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG
                                                : ENOENT;
  return false;
}

bool MapAnsiPathArgument(const char* path, std::string& posix, DeviceUse devices) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    errno = EINVAL;
    return false;
  }
  return MapCrtPath(FromAnsi(path).c_str(), posix, devices);
}

DWORD CopyOutOrNeeded(const std::u16string& text, LPWSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return static_cast<DWORD>(text.size());
}

}  // namespace winapi
