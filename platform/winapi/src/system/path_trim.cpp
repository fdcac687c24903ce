/*
 * Cuts the last name off a Windows path in place, keeping a drive and a root separator, and
 * reports whether anything was cut.
 */
#include "winapi/shell.h"

namespace {
bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }
}  // namespace

BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (!path || !*path) return FALSE;
  size_t length = 0, lastSeparator = SIZE_MAX;
  for (; path[length]; ++length)
    if (IsSeparator(path[length])) lastSeparator = length;
  bool hasDrive = length >= 2 && path[1] == u':';
  size_t cut;
  if (lastSeparator == SIZE_MAX)
    cut = hasDrive ? 2 : 0;  // "C:file" keeps "C:", "file" becomes empty
  else if (lastSeparator == 0 || (hasDrive && lastSeparator == 2))
    cut = lastSeparator + 1;  // a root keeps its separator
  else
    cut = lastSeparator;
  // Nothing is left to cut for "C:", "\" or "C:\", so these return FALSE and the path stays as it
  // was.
  if (cut >= length) return FALSE;
  path[cut] = 0;
  return TRUE;
}
