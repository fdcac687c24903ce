/*
 * Parses the grid's control names into book positions and builds names back from them. FromName
 * checks the prefix, and FromNumberText accepts only 1 to 12. Name, ServerName and CacheFolder
 * build the names that each part of the client uses.
 */
#include "BookSlot.h"

#include <windows.h>

#include "DownloadedPackage.h"

using DuiLib::CDuiString;

std::optional<BookSlot> BookSlot::FromNumberText(const CDuiString& text) {
  // The leading-zero test rejects "0" and "07" before any digit is read. "13" passes the length
  // test and fails only at the range test.
  if (text.IsEmpty() || text.GetLength() > 2 || text[0] == u'0') return std::nullopt;
  int number = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    number = number * 10 + (text[i] - u'0');
  }
  if (number > kBookCount) return std::nullopt;
  return BookSlot(number);
}

std::optional<BookSlot> BookSlot::FromName(const CDuiString& name, LPCWSTR prefix) {
  const CDuiString start = prefix;
  if (name.Left(start.GetLength()) != start) return std::nullopt;
  return FromNumberText(name.Mid(start.GetLength()));
}

std::optional<BookSlot> BookSlot::FromItem(const CDuiString& item) {
  return FromName(item, u"download");
}

std::optional<BookSlot> BookSlot::FromBook(const CDuiString& book) {
  return FromName(book, u"book");
}

std::array<BookSlot, kBookCount> BookSlot::All() {
  return {BookSlot(1), BookSlot(2), BookSlot(3), BookSlot(4),  BookSlot(5),  BookSlot(6),
          BookSlot(7), BookSlot(8), BookSlot(9), BookSlot(10), BookSlot(11), BookSlot(12)};
}

CDuiString BookSlot::Name(LPCWSTR prefix) const {
  CDuiString name;
  name.Format(u"%s%d", prefix, number_);
  return name;
}

CDuiString BookSlot::ServerName(const CDuiString& editionCode) const {
  CDuiString number;
  // Two digits with a leading zero: slot 7 in edition "by" gives "by07".
  number.Format(u"%02d", number_);
  return editionCode + number;
}

CDuiString BookSlot::CacheFolder(const CDuiString& programFolder) const {
  return CacheRootFolder(programFolder) + u"\\" + BookName();
}

// The slot's number plays no part here: the path comes from the two arguments alone.
CDuiString BookSlot::ArchivePath(const CDuiString& programFolder,
                                 const std::string& enginePath) const {
  return DownloadedPackagePath(programFolder, enginePath);
}

CDuiString CacheRootFolder(const CDuiString& programFolder) { return programFolder + u"MyCaChe"; }
