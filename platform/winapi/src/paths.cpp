/*
 * Converts between Windows and POSIX paths, with drive Z standing for the POSIX root. ToPosixPath
 * refuses UNC paths and every other drive, and turns each backslash into a slash; WindowsPath does
 * the reverse.
 */
#include "winapi/paths.h"

#include "winapi/text.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool HasDrive(std::u16string_view path) { return path.size() >= 2 && IsLetter(path[0]) && path[1] == u':'; }

}  // namespace

namespace winapi {

bool IsMappedDrivePath(std::u16string_view path) {
  return HasDrive(path) && (path[0] == u'Z' || path[0] == u'z') &&
         (path.size() == 2 || IsSeparator(path[2]));
}

bool ToPosixPath(std::u16string_view path, std::string& posix) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return false;  // UNC
  std::u16string rest;
  if (HasDrive(path)) {
    if (!IsMappedDrivePath(path)) return false;
    rest = u"/";
    // Drops "Z:" and the separator after it: "Z:\home\a" gives "/home/a" and a bare "Z:" gives
    // "/", while a relative "a\b" stays relative as "a/b".
    path.remove_prefix(path.size() > 2 ? 3 : 2);
  }
  for (char16_t c : path) rest.push_back(c == u'\\' ? u'/' : c);
  posix = ToUtf8(rest);
  return true;
}

std::string PosixPath(std::u16string_view path) {
  std::string posix;
  // A refused path comes back empty, just as an empty input does.
  return ToPosixPath(path, posix) ? posix : std::string();
}

std::string PosixPathFromAnsi(std::string_view ansiPath) { return PosixPath(FromAnsi(ansiPath)); }

std::u16string WindowsPath(std::string_view posixPath) {
  std::u16string wide = FromUtf8(posixPath);
  std::u16string out;
  size_t start = 0;
  if (!wide.empty() && wide[0] == u'/') {
    // Leading slashes collapse into the root, so "//tmp/x" gives "Z:\tmp\x".
    out = u"Z:\\";
    while (start < wide.size() && wide[start] == u'/') ++start;
  }
  for (size_t i = start; i < wide.size(); ++i) out.push_back(wide[i] == u'/' ? u'\\' : wide[i]);
  return out;
}

}  // namespace winapi
