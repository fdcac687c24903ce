#include "DownloadedPackage.h"

#include <windows.h>

#include "FileHelpers.h"

using DuiLib::CDuiString;

CDuiString DownloadFolder(const CDuiString& programFolder) {
  return programFolder + u"KJ_DowndLoads";
}

CDuiString DownloadedPackagePath(const CDuiString& programFolder, const std::string& enginePath) {
  // "/" is never a trail byte of a two-byte character of the code page, so
  // the bytes can be cut before they are read.
  size_t slash = enginePath.rfind('/');
  std::string fileName = slash == std::string::npos ? enginePath : enginePath.substr(slash + 1);
  CDuiString name = winapi::FromAnsi(fileName).c_str();
  if (!IsPlainFileName(name)) return CDuiString();
  return DownloadFolder(programFolder) + u"\\" + name;
}
