// The subject edition of this installation and the names of its twelve
// books: the server calls a book <code>01 ... <code>12, the grid calls its
// position "book1" ... "book12".
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <dui/UIControl.h>
#include <dui/UIString.h>

#include "BookInfo.h"

// The edition in force ("by", "hm", "dm" or "bd") and the cover picture
// names built from it.
extern DuiLib::CDuiString g_editionCode;
extern DuiLib::CDuiString g_colorPicture;  // <code>_color.jpg
extern DuiLib::CDuiString g_blackPicture;  // <code>_black.jpg

// Server book name <-> book position name, filled once per run.
extern std::map<DuiLib::CDuiString, DuiLib::CDuiString> g_serverToBookName;
extern std::map<DuiLib::CDuiString, DuiLib::CDuiString> g_bookToServerName;
// Book position -> its entry in the main window's current server book list.
extern std::map<DuiLib::CDuiString, BookInfo*> g_bookEntries;
// Book position -> its cover control (null where the skin lacks it).
extern std::map<DuiLib::CDuiString, DuiLib::CControlUI*> g_bookCoverControls;

// True when the build fixes the edition instead of deriving it.
bool EditionIsFixedByBuild();

// Derives the edition from the program folder (full path with its trailing
// backslash) by the folder markers, and rebuilds the picture names.
void DeriveEditionCode(const DuiLib::CDuiString& programFolder);

// The window title of an edition: "Lumio-" and the subject.
DuiLib::CDuiString EditionTitle(const DuiLib::CDuiString& code);

enum class BookNameMapForm { ServerToBook, BookToServer };
// Fills one of the two maps for books 1 ... count (at most the twelve); a
// key already there keeps its value.
void FillBookNameMaps(BookNameMapForm form, const DuiLib::CDuiString& code, int count);

// The position ("book7") of a server book name, or the empty text.
DuiLib::CDuiString LookupBookName(const DuiLib::CDuiString& serverName);
// The server list entry recorded for a position, or null.
BookInfo* LookupBookEntry(const DuiLib::CDuiString& bookName);
// Rebuilds g_bookEntries from a freshly built server book list.
void RebuildBookEntries(std::vector<BookInfo>& serverBooks);

void AddCoverControls(
    const std::vector<std::pair<DuiLib::CDuiString, DuiLib::CControlUI*>>& covers);
