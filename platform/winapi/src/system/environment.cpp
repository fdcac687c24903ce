#include "winapi/environment.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "environment_lock.h"
#include "mapped_path.h"
#include "winapi/errors.h"
#include "winapi/text.h"

namespace {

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
  std::string key = winapi::ToUtf8(name);
  std::lock_guard<std::mutex> lock(winapi::EnvironmentMutex());
  int rc = value ? setenv(key.c_str(), winapi::ToUtf8(value).c_str(), 1) : unsetenv(key.c_str());
  if (rc != 0) {
    SetLastError(winapi::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!ValidName(name)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::u16string value;
  {
    std::lock_guard<std::mutex> lock(winapi::EnvironmentMutex());
    const char* raw = getenv(winapi::ToUtf8(name).c_str());
    if (!raw) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    value = winapi::FromUtf8(raw);
  }
  return winapi::CopyOutOrNeeded(value, buffer, size);
}
