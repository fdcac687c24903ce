/*
 * Wraps the Win32 calls the client needs for paths and names: the program folder, attribute tests
 * and a two-step registry lookup of the default browser. It also checks characters, keeping user
 * names and package names to one folder level.
 */
#include "FileHelpers.h"

#include <windows.h>

using DuiLib::CDuiString;

namespace {

const WCHAR kFallbackBrowser[] = u"iexplore.exe";
const WCHAR kBrowserChoiceKey[] =
    u"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\Ftp\\UserChoice\\";
const WCHAR kOpenCommandKey[] = u"\\shell\\open\\command\\";
// 522 bytes are 261 UTF-16 units.
const DWORD kRegistryTextBytes = 522;  // 260 characters and the NUL

bool IsFileNameCharacter(WCHAR c) {
  if (c < 32) return false;
  switch (c) {
    case u'\\': case u'/': case u':': case u'*': case u'?':
    case u'"': case u'<': case u'>': case u'|':
      return false;
    default:
      return true;
  }
}

// One string value, at most 260 characters; false when it cannot be read.
bool ReadRegistryText(HKEY root, const CDuiString& subKey, LPCWSTR valueName, CDuiString& text) {
  WCHAR buffer[kRegistryTextBytes / sizeof(WCHAR)] = {};
  DWORD size = sizeof(buffer);
  DWORD type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  LONG result = RegQueryValueExW(key, valueName, nullptr, &type,
                                 reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // A stored string need not end in a NUL, so the last unit is forced to one; a longer value fails
  // the query instead.
  buffer[kRegistryTextBytes / sizeof(WCHAR) - 1] = 0;
  text = buffer;
  return true;
}

}  // namespace

CDuiString GetExeDir(int flag) {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CDuiString folder(path);
  int cut = folder.ReverseFind(u'\\');
  return flag == 0 ? folder.Left(cut + 1) : folder.Left(cut < 0 ? 0 : cut);
}

bool ProgramPathFits() {
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A cut path comes back with length MAX_PATH, and a failed call comes back with 0.
  return length > 0 && length < MAX_PATH;
}

bool FileExists(const CDuiString& path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CDuiString GetDefaultBrowserPath() {
  CDuiString progId;
  // The user's choice for ftp links names a program id, and that id's open command is read next.
  if (!ReadRegistryText(HKEY_CURRENT_USER, kBrowserChoiceKey, u"Progid", progId))
    return kFallbackBrowser;
  CDuiString command;
  if (!ReadRegistryText(HKEY_CLASSES_ROOT, progId + kOpenCommandKey, nullptr, command))
    return kFallbackBrowser;
  int open = command.Find(u'"');
  int close = open >= 0 ? command.Find(u'"', open + 1) : -1;
  if (close < 0) return command;
  // For a command like "C:\B\b.exe" -- "%1", the text between the first two quotes is kept;
  // without a closing quote the whole command is returned.
  return command.Mid(open + 1, close - open - 1);
}

CDuiString UserFileName(const CDuiString& userName) {
  std::u16string name = userName.str();
  bool onlyFullStops = !name.empty();
  for (char16_t& c : name) {
    if (!IsFileNameCharacter(c)) c = u'_';
    if (c != u'.') onlyFullStops = false;
  }
  // An empty name keeps onlyFullStops false and comes back empty; ".." comes back as "_" and "a/b"
  // comes back as "a_b".
  if (onlyFullStops) return CDuiString(u"_");
  return CDuiString(name);
}

bool IsPlainFileName(const CDuiString& name) {
  if (name.IsEmpty() || name == u"." || name == u"..") return false;
  for (char16_t c : name.str()) {
    if (!IsFileNameCharacter(c)) return false;
  }
  return true;
}

void DeleteFolderTree(const CDuiString& folder) {
  // The shell's deletion reaches every name and depth below the folder and
  // removes links as links, never what they lead to.
  std::u16string paths = folder.str() + u'\0';  // a list of one path
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = paths.c_str();
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  SHFileOperationW(&operation);
}
