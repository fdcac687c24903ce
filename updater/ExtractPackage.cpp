#include "ExtractPackage.h"

#include <windows.h>

#include <cstring>

#include "DownloadedPackage.h"
#include "FileHelpers.h"
#include "PackageInstall.h"

using DuiLib::CDuiString;

namespace {

constexpr size_t kPathLimit = MAX_PATH - 1;  // characters of a path buffer without its NUL
const char kChineseLocale[] = "CHS";

// Creates a missing client folder level by level; existing levels (and the
// drive root) fail harmlessly. Done on the UTF-16 path: a narrowed one would
// name another folder when the path holds a character the code page lacks.
void CreateFolderLevels(const CDuiString& folder) {
  if (GetFileAttributesW(folder) != INVALID_FILE_ATTRIBUTES) return;
  for (int slash = folder.Find(u'\\'); slash >= 0; slash = folder.Find(u'\\', slash + 1))
    CreateDirectoryW(folder.Left(slash + 1), nullptr);
  if (!folder.IsEmpty() && folder.Right(1) != u"\\") CreateDirectoryW(folder, nullptr);
}

}  // namespace

int ExtractPackage(const CDuiString& clientFolder, std::string enginePath,
                   const ExtractionReport& report) {
  CDuiString archivePath = DownloadedPackagePath(GetExeDir(0), enginePath);
  std::string narrowFolder = winapi::NarrowWithLocale(clientFolder.str(), kChineseLocale);

  // Paths beyond their buffers are refused: the update then counts as failed.
  // So is a package saved under anything but one plain name inside
  // KJ_DowndLoads, which is neither unpacked nor deleted.
  bool plainArchive = !archivePath.IsEmpty();
  bool installed = false;
  if (plainArchive && static_cast<size_t>(archivePath.GetLength()) <= kPathLimit &&
      narrowFolder.size() <= kPathLimit) {
    CreateFolderLevels(clientFolder);
    installed = InstallPackage(archivePath, clientFolder);
  }

  if (plainArchive) OutputDebugStringW(DeleteFileW(archivePath) ? u"删除成功\n" : u"删除失败\n");
  report(installed);
  return 0;
}
