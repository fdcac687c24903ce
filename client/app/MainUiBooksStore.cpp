// The main window's disk work for the books: the download list file, the
// path-length and free-space checks before a download and the cache folders.
#include <optional>

#include "BookSlot.h"
#include "ClientTexts.h"
#include "DownloadList.h"
#include "DriveInfo.h"
#include "Editions.h"
#include "FileHelpers.h"
#include "MainUi.h"
#include "MessageBoxes.h"
#include "SaveWholeFile.h"

using DuiLib::CDuiString;

namespace {

CDuiString DownloadListPath() { return GetExeDir(0) + u"Resources\\Config\\config.dat"; }

}  // namespace

HRESULT MainUi::SaveConfig() {
  return SaveDownloadList(DownloadListPath(), downloads, itemStates, bookSlots);
}

HRESULT MainUi::LoadConfig() {
  return LoadDownloadList(DownloadListPath(), downloads, itemStates, bookSlots);
}

bool MainUi::CheckProgramFolderLength(const CDuiString& item) {
  std::optional<BookSlot> slot = BookSlot::FromItem(item);
  if (!slot) return false;
  // The file calls take no longer path: the list of a finished download
  // could not be saved nor its book unpacked, so it is not fetched at all.
  if (SaveTemporary(DownloadListPath()).GetLength() < MAX_PATH &&
      slot->CacheFolder(GetExeDir(0)).GetLength() < MAX_PATH) {
    return false;
  }
  ShowMessageWindow(m_hWnd, kHintTitle, kProgramFolderTooLongText);
  return true;
}

bool MainUi::CheckDiskSpace() {
  // The drive that holds the program, measured at the program folder.
  driveInfo = DriveInfo::OfFolder(GetExeDir(0));
  if (!IsFreeSpaceShort(driveInfo.FreeSpaceText())) return false;
  ShowMessageWindow(m_hWnd, kHintTitle, kDiskFullText);
  return true;
}

void MainUi::FindCachedBook(const CDuiString& folder, const CDuiString& text, bool& found) {
  FindCachedFolder(folder, text, found);
}

void MainUi::DeleteDirectoryTree(const CDuiString& folder) { DeleteFolderTree(folder); }
