#include "ExtractPackage.h"

#include <cstring>

#include <windows.h>

#include "DownLoad.h"
#include "FileHelpers.h"
#include "PackageInstall.h"

using DuiLib::CDuiString;

namespace {

constexpr size_t kPathLimit = MAX_PATH - 1;  // characters of a path buffer without its NUL
const char kChineseLocale[] = "CHS";

// Creates a missing client folder level by level; existing levels (and the
// drive root) fail harmlessly.
void CreateFolderLevels(const std::string& narrowFolder) {
  if (_access(narrowFolder.c_str(), 0) == 0) return;
  char prefix[MAX_PATH];
  for (size_t slash = narrowFolder.find('\\'); slash != std::string::npos;
       slash = narrowFolder.find('\\', slash + 1)) {
    std::memset(prefix, 0, sizeof prefix);
    std::memcpy(prefix, narrowFolder.data(), slash + 1);
    _mkdir(prefix);
  }
  if (!narrowFolder.empty() && narrowFolder.back() != '\\') _mkdir(narrowFolder.c_str());
}

}  // namespace

int ExtractPackage(CDownLoad* window, std::string enginePath) {
  std::u16string converted = winapi::FromAnsi(enginePath);
  size_t slash = converted.rfind(u'/');
  std::u16string fileName = slash == std::u16string::npos ? converted : converted.substr(slash + 1);
  CDuiString archivePath = GetExeDir(0) + u"KJ_DowndLoads\\" + fileName.c_str();
  std::string narrowFolder = winapi::NarrowWithLocale(window->clientFolder.str(), kChineseLocale);

  // Paths beyond their buffers are refused: the update then counts as failed.
  // So is a package saved under anything but one plain name inside
  // KJ_DowndLoads, which is neither unpacked nor deleted.
  bool plainArchive = IsPlainFileName(fileName.c_str());
  bool installed = false;
  if (plainArchive && static_cast<size_t>(archivePath.GetLength()) <= kPathLimit &&
      narrowFolder.size() <= kPathLimit) {
    CreateFolderLevels(narrowFolder);
    installed = InstallPackage(archivePath, window->clientFolder);
  }

  if (plainArchive) {
    std::string narrowArchive = winapi::NarrowWithLocale(archivePath.str(), kChineseLocale);
    OutputDebugStringW(winapi::crt::remove(narrowArchive.c_str()) == 0 ? u"删除成功\n"
                                                                       : u"删除失败\n");
  }
  window->ReportExtraction(installed);
  return 0;
}
