/*
 * Measures free space on a drive and formats it as gibibytes with two decimals, then tests that
 * text against 1.5 G. It also searches a folder and its direct sub-folders for a name containing a
 * text. OfFolder keeps the folder so that FreeSpaceText asks the file system holding it, and
 * otherwise asks the "C:" root. The text FreeSpaceText returns is the text IsFreeSpaceShort
 * parses.
 */
#include "DriveInfo.h"

#include <windows.h>

using DuiLib::CDuiString;

namespace {

// Matches "." and "..", which a folder listing returns and which must not be searched or matched.
bool IsDots(const WCHAR* name) {
  return (name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0);
}

}  // namespace

DriveInfo::DriveInfo(WCHAR letter) {
  root_ += letter;
  root_ += u':';
}

DriveInfo DriveInfo::OfFolder(const CDuiString& folder) {
  DriveInfo drive;
  // An empty folder leaves root_ empty, so FreeSpaceText of this drive returns the empty text.
  if (folder.IsEmpty()) return drive;
  drive = DriveInfo(folder[0]);
  drive.measuredFolder_ = folder;
  return drive;
}

CDuiString DriveInfo::FreeSpaceText() const {
  ULARGE_INTEGER freeForCaller{};
  if (root_.IsEmpty() ||
      !GetDiskFreeSpaceExW(measuredFolder_.IsEmpty() ? root_ : measuredFolder_, &freeForCaller,
                           nullptr, nullptr)) {
    return CDuiString();
  }
  return FormatFreeSpace(freeForCaller.QuadPart);
}

CDuiString FormatFreeSpace(uint64_t bytes) {
  // Example: 5 GiB + 512 MiB gives gibibytes 5 and mebibytes 512, so hundredths = 512 / 10.24 = 50
  // and the text is "5.50 G". Hundredths are truncated: 1023 MiB gives 99.9, which becomes 99.
  uint32_t gibibytes = static_cast<uint32_t>(bytes >> 30);
  uint32_t mebibytes = static_cast<uint32_t>((bytes >> 20) % 1024);
  int hundredths = static_cast<int>(static_cast<double>(static_cast<float>(mebibytes)) / 10.24);
  CDuiString text;
  if (gibibytes != 0) {
    text.Format(u"%d.%02d G", static_cast<int>(gibibytes), hundredths);
  } else if (mebibytes != 0) {
    // Under 1 GiB but at least 1 MiB: 300 MiB gives 29, so the text is "0.29 G".
    text.Format(u"0.%02d G", hundredths);
  } else {
    text = u"0.0 G";
  }
  return text;
}

bool IsFreeSpaceShort(const CDuiString& freeSpaceText) {
  // Only the text before 'G' is parsed. "1.49 G" reads as 1.49 and is short. A text without 'G'
  // parses as empty and reads as 0.
  int g = freeSpaceText.Find(u'G');
  CDuiString number = g < 0 ? CDuiString() : freeSpaceText.Left(g);
  return _wtof(number) < 1.5;
}

void FindCachedFolder(const CDuiString& folder, const CDuiString& text, bool& found) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(folder, &entry);
  // When nothing matches or the folder cannot be listed, found keeps its value.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDots(entry.cFileName)) continue;
    // The pattern one level down puts its wildcard inside a folder part and
    // so matches nothing: only folder and its direct sub-folders are seen.
    if (folder.GetLength() + 2 < MAX_PATH) FindCachedFolder(folder + u"\\*", text, found);
    if (wcsstr(entry.cFileName, text) != nullptr) found = true;
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

