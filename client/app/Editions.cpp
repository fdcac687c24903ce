/*
 * Keeps the edition code and the cover picture names derived from it. These start from a
 * build-fixed code or "by" and are re-derived from program-folder markers. The name maps are
 * filled from the book slots, and RebuildBookEntries then needs the server-to-book map, so
 * FillBookNameMaps(ServerToBook) must run first. g_bookEntries holds pointers into the caller's
 * vector, which go stale if that vector reallocates or is destroyed.
 */
#include "Editions.h"

#include "BookSlot.h"

namespace {

#ifdef VELQUIN_FIXED_EDITION
// The u"" prefix turns the concatenated macro literal into a UTF-16 literal, so the macro must be
// a plain string literal.
const DuiLib::CDuiString kInitialEdition = u"" VELQUIN_FIXED_EDITION;
#else
const DuiLib::CDuiString kInitialEdition = u"by";
#endif

struct EditionMarker {
  LPCWSTR folderMarker;
  LPCWSTR code;
};
// Tested in this order; the first marker found in the path decides.
const EditionMarker kEditionMarkers[] = {
    {u"hjshuxue", u"hm"},
    {u"bedshuxue", u"dm"},
    {u"tbdefa", u"bd"},
};

void SetEdition(const DuiLib::CDuiString& code) {
  g_editionCode = code;
  g_colorPicture = code + u"_color.jpg";
  g_blackPicture = code + u"_black.jpg";
}

}  // namespace

// Defined after kInitialEdition in the same file, so that constant is already built when these are
// initialised.
DuiLib::CDuiString g_editionCode = kInitialEdition;
DuiLib::CDuiString g_colorPicture = kInitialEdition + u"_color.jpg";
DuiLib::CDuiString g_blackPicture = kInitialEdition + u"_black.jpg";
std::map<DuiLib::CDuiString, DuiLib::CDuiString> g_serverToBookName;
std::map<DuiLib::CDuiString, DuiLib::CDuiString> g_bookToServerName;
std::map<DuiLib::CDuiString, BookInfo*> g_bookEntries;
std::map<DuiLib::CDuiString, DuiLib::CControlUI*> g_bookCoverControls;

bool EditionIsFixedByBuild() {
#ifdef VELQUIN_FIXED_EDITION
  return true;
#else
  return false;
#endif
}

void DeriveEditionCode(const DuiLib::CDuiString& programFolder) {
  // With no marker in the folder the code stays "by". A folder containing "tbdefa" gives "bd".
  DuiLib::CDuiString code = u"by";
  for (const EditionMarker& marker : kEditionMarkers) {
    if (programFolder.Find(marker.folderMarker) >= 0) {
      code = marker.code;
      break;
    }
  }
  SetEdition(code);
}

DuiLib::CDuiString EditionTitle(const DuiLib::CDuiString& code) {
  // Matching is by substring, and "bd" is tested first. "hm" and "dm" share one title, and any
  // other code, "by" included, gets the last title.
  if (code.Find(u"bd") >= 0) return u"Lumio-道德与法治";
  if (code.Find(u"dm") >= 0) return u"Lumio-数学";
  if (code.Find(u"hm") >= 0) return u"Lumio-数学";
  return u"Lumio-语文";
}

void FillBookNameMaps(BookNameMapForm form, const DuiLib::CDuiString& code, int count) {
  for (const BookSlot& slot : BookSlot::All()) {
    // Stops at the first slot numbered above count.
    if (slot.Number() > count) break;
    const DuiLib::CDuiString serverName = slot.ServerName(code);
    const DuiLib::CDuiString bookName = slot.BookName();
    if (form == BookNameMapForm::ServerToBook) {
      g_serverToBookName.emplace(serverName, bookName);
    } else {
      g_bookToServerName.emplace(bookName, serverName);
    }
  }
}

DuiLib::CDuiString LookupBookName(const DuiLib::CDuiString& serverName) {
  auto found = g_serverToBookName.find(serverName);
  return found == g_serverToBookName.end() ? DuiLib::CDuiString() : found->second;
}

BookInfo* LookupBookEntry(const DuiLib::CDuiString& bookName) {
  auto found = g_bookEntries.find(bookName);
  return found == g_bookEntries.end() ? nullptr : found->second;
}

void RebuildBookEntries(std::vector<BookInfo>& serverBooks) {
  // Cleared first so that positions missing from the new list lose their old pointers.
  g_bookEntries.clear();
  for (BookInfo& entry : serverBooks) {
    const DuiLib::CDuiString bookName = LookupBookName(entry.name);
    // Server entries whose names map to no position are left out. A later entry for the same
    // position replaces an earlier one.
    if (!bookName.IsEmpty()) g_bookEntries[bookName] = &entry;
  }
}

void AddCoverControls(
    const std::vector<std::pair<DuiLib::CDuiString, DuiLib::CControlUI*>>& covers) {
  // emplace keeps the first control recorded for a position.
  for (const auto& cover : covers) g_bookCoverControls.emplace(cover.first, cover.second);
}
