/*
 * Sets and reads environment variables through the process environment store, converting names and
 * values between UTF-16 and UTF-8.
 */
#include "winapi/environment.h"

#include <optional>
#include <string>
#include <utility>

#include "mapped_path.h"
#include "process_environment.h"
#include "winapi/errors.h"
#include "winapi/text.h"

namespace {

// A name must be non-empty and contain no '='.
bool ValidName(LPCWSTR name) {
  if (!name || !*name) return false;
  for (const WCHAR* p = name; *p; ++p)
    if (*p == u'=') return false;
  return true;
}

}  // namespace

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!ValidName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::string> text;
  // A null value passes an empty optional to ChangeEnvironment, not empty text.
  if (value) text = winapi::ToUtf8(value);
  winapi::ChangeEnvironment(winapi::ToUtf8(name), std::move(text));
  return TRUE;
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!ValidName(name)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::optional<std::string> value = winapi::EnvironmentValue(winapi::ToUtf8(name));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return winapi::CopyOutOrNeeded(winapi::FromUtf8(*value), buffer, size);
}
