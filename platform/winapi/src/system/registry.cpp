/*
 * Opening a key reads its values once through ReadKey and registers a RegistryKey handle holding
 * that snapshot; querying copies a value out of it, and closing releases the handle. Only two
 * kinds of key carry values: the default browser's ProgId under the current user's userchoice keys
 * for ftp, http and https, and each class's shell\open\command under the classes root. Keys on the
 * way to these, and the predefined roots themselves, exist with no values; every other key is
 * missing.
 */
#include "winapi/registry.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "desktop_apps.h"
#include "kernel_object.h"
#include "spawn.h"
#include "winapi/cmdline.h"
#include "winapi/errors.h"
#include "winapi/paths.h"
#include "winapi/text.h"

namespace winapi {
namespace {

// Every value the store fills is REG_SZ, and text is kept without its NUL, which RegQueryValueExW
// adds when it copies the value out.
struct RegistryValue {
  DWORD type;
  std::u16string text;
};
// Values by lower-cased name; the default value has the empty name.
using RegistryValues = std::map<std::u16string, RegistryValue>;

// An open key holds the values it had when it was opened.
class RegistryKey : public KernelObject {
 public:
  RegistryKey(HKEY root, std::vector<std::u16string> path, RegistryValues values)
      : root(root), path(std::move(path)), values(std::move(values)) {}
  HKEY root;
  std::vector<std::u16string> path;
  RegistryValues values;
};

// Only ASCII capitals are lowered, so names that differ only in the case of other letters stay
// distinct.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

// The four handle values from 0x80000000 to 0x80000003 are roots that are never opened or
// registered; any other HKEY has to be a registered RegistryKey handle.
bool IsPredefined(HKEY key) {
  auto value = reinterpret_cast<ULONG_PTR>(key);
  return value >= 0x80000000u && value <= 0x80000003u;
}

// Splits subKey at backslashes and drops empty parts, so "a\\b\" adds "a" and "b", and a null
// subKey adds nothing; case is kept and lowered only when compared.
void AppendPath(std::vector<std::u16string>& parts, const WCHAR* subKey) {
  if (!subKey) return;
  std::u16string part;
  for (const WCHAR* p = subKey;; ++p) {
    if (*p == u'\\' || *p == 0) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part.push_back(*p);
    }
  }
}

// True when `path` is `full`, or a key above it, compared without case.
bool IsOnPath(const std::vector<std::u16string>& path, const std::vector<std::u16string>& full) {
  if (path.size() > full.size()) return false;
  for (size_t i = 0; i < path.size(); ++i)
    if (Lower(path[i]) != full[i]) return false;
  return true;
}

// The open command of a desktop application in the form a Windows shell
// association has: the program's full path in quotes, then its arguments,
// the address as "%1".
bool OpenCommandOf(const std::u16string& progId, std::u16string& command) {
  std::vector<std::string> words;
  if (!DesktopFileCommand(ToUtf8(progId), words)) return false;
  // A program that FindOnPath cannot turn into an absolute path makes the whole class key missing.
  std::string program = FindOnPath(words[0]);
  if (program.empty() || program[0] != '/') return false;
  command = u"\"" + WindowsPath(program) + u"\"";
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Each file or URL field code adds a quoted "%1", so "app %U" ends as the quoted program path
    // followed by "%1" in quotes.
    if (word == "%u" || word == "%U" || word == "%f" || word == "%F") {
      command += u" \"%1\"";
    } else if (word.size() == 2 && word[0] == '%' && word[1] != '%') {
      continue;  // icon, name and location codes, and deprecated ones
    } else {
      // A doubled "%%" collapses to a single "%" before the word is quoted, so "50%%" becomes
      // "50%".
      std::string text;
      for (size_t k = 0; k < word.size(); ++k) {
        text.push_back(word[k]);
        if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') ++k;
      }
      command += u" " + QuoteArgument(FromUtf8(text));
    }
  }
  return true;
}

// The store: false when the key does not exist, else its values.
bool ReadKey(HKEY root, const std::vector<std::u16string>& path, RegistryValues& values) {
  values.clear();
  if (root == HKEY_CURRENT_USER) {
    for (const char16_t* scheme : {u"ftp", u"http", u"https"}) {
      std::vector<std::u16string> userChoice = {u"software", u"microsoft", u"windows", u"shell",
                                                u"associations", u"urlassociations", scheme,
                                                u"userchoice"};
      if (!IsOnPath(path, userChoice)) continue;
      // A key above userchoice exists with no values; userchoice itself exists only while a
      // default browser is known, and it then holds that browser's id as ProgId.
      if (path.size() < userChoice.size()) return true;
      std::string browser = DefaultBrowserDesktopId();
      if (browser.empty()) return false;
      values[u"progid"] = {REG_SZ, FromUtf8(browser)};
      return true;
    }
    return path.empty();
  }
  if (root == HKEY_CLASSES_ROOT) {
    if (path.empty()) return true;
    // Only the class key and its shell, open and command subkeys exist, and only while the desktop
    // application with that id yields a usable command; the command key holds it as its default
    // value.
    std::vector<std::u16string> commandKey = {Lower(path[0]), u"shell", u"open", u"command"};
    if (!IsOnPath(path, commandKey)) return false;
    std::u16string command;
    if (!OpenCommandOf(path[0], command)) return false;
    if (path.size() == commandKey.size()) values[u""] = {REG_SZ, command};
    return true;
  }
  return IsPredefined(root) && path.empty();
}

// The values of an open or predefined key; false for a bad handle.
bool ValuesOf(HKEY key, RegistryValues& values) {
  // A predefined root is read afresh on each call, while an opened key returns the snapshot taken
  // when it was opened.
  if (IsPredefined(key)) return ReadKey(key, {}, values);
  auto open = LookupHandleAs<RegistryKey>(key);
  if (!open) return false;
  values = open->values;
  return true;
}

}  // namespace
}  // namespace winapi

using namespace winapi;

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  HKEY root = key;
  std::vector<std::u16string> path;
  // A subkey opened from an open key continues that key's root and path, so opening "b" from "a"
  // equals opening "a\b" from the root.
  if (!IsPredefined(key)) {
    auto open = LookupHandleAs<RegistryKey>(key);
    if (!open) return ERROR_INVALID_HANDLE;
    root = open->root;
    path = open->path;
  }
  AppendPath(path, subKey);
  RegistryValues values;
  if (!ReadKey(root, path, values)) return ERROR_FILE_NOT_FOUND;
  *result = static_cast<HKEY>(
      RegisterHandle(std::make_shared<RegistryKey>(root, std::move(path), std::move(values))));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  RegistryValues values;
  if (!ValuesOf(key, values)) return ERROR_INVALID_HANDLE;
  auto it = values.find(Lower(valueName ? std::u16string(valueName) : std::u16string()));
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  const std::u16string& text = it->second.text;
  // The byte count includes the NUL, so a 5-character command needs 12 bytes.
  DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  if (type) *type = it->second.type;
  if (!dataSize) return ERROR_SUCCESS;
  if (!data) {
    *dataSize = needed;
    return ERROR_SUCCESS;
  }
  // A buffer that is too small is left untouched; the caller gets the needed size and
  // ERROR_MORE_DATA.
  if (*dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, text.c_str(), needed);
  *dataSize = needed;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  if (!LookupHandleAs<RegistryKey>(key)) return ERROR_INVALID_HANDLE;
  ReleaseHandle(key);
  return ERROR_SUCCESS;
}

LONG SHGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, LPDWORD type, LPVOID data,
                 LPDWORD dataSize) {
  HKEY open = nullptr;
  LONG rc = RegOpenKeyExW(key, subKey, 0, KEY_QUERY_VALUE, &open);
  if (rc != ERROR_SUCCESS) return rc;
  // The key opened here is closed whatever the query returns, so the caller sees the query's code.
  rc = RegQueryValueExW(open, valueName, nullptr, type, static_cast<LPBYTE>(data), dataSize);
  RegCloseKey(open);
  return rc;
}
