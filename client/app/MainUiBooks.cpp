// The book side of the main window in its first form: the grid shows the
// server's books, a click on a listed book refreshes the list and, offline,
// tells that the book has no cached copy. Downloads, unpacking and the book
// viewer come with their own units.
#include "Editions.h"
#include "FileHelpers.h"
#include "HttpClient.h"
#include "JsonReplies.h"
#include "MainUi.h"
#include "MessageBoxes.h"

namespace {

const WCHAR kOfflineNoCacheText[] = u"当前断网状态，此书没有缓存内容";

}  // namespace

// A click on a "book", "levl" or "name" control goes on to the base class only when its book is
// listed and the client is online. An unlisted book's click, or an offline click that shows the
// toast, returns first.
void MainUi::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType == u"windowinit") {
    RefreshBookGrid();
    ShowMainWindow();
  } else if (msg.sType == u"click" && msg.pSender) {
    const DuiLib::CDuiString name = msg.pSender->GetName();
    if (name.Find(u"book") >= 0 || name.Find(u"levl") >= 0 || name.Find(u"name") >= 0) {
      // The sender's first four characters are replaced by "book", so "levl3" and "name3" both
      // become "book3".
      const DuiLib::CDuiString bookName = DuiLib::CDuiString(u"book") + name.Mid(4);
      bool listed = false;
      // Listed when any server entry's mapped name equals the click's book name.
      for (const BookInfo& entry : serverBooks) listed = listed || LookupBookName(entry.name) == bookName;
      if (!listed) return;
      RefreshFromServer();
      // Non-zero means offline. The refresh just before it changed nothing in that case, and the
      // click stops here with the toast.
      if (CheckNetwork() != 0) {
        ShowToast(m_hWnd, kOfflineNoCacheText);
        return;
      }
    }
  }
  WindowImplBase::Notify(msg);
}

// Only controls that exist are updated: a null label or logo is skipped. Entries whose names map
// to no book are skipped too, and each listed book's cover gets the colour picture.
void MainUi::RefreshBookGrid() {
  programFolder = GetExeDir(0);
  const DuiLib::CDuiString colourPath =
      programFolder + u"Resources\\skins\\pictures\\" + g_colorPicture;
  if (schoolNameLabel) schoolNameLabel->SetText(user.schoolName);
  if (logoControl) logoControl->SetBkImage(logoPath);
  for (const BookInfo& entry : serverBooks) {
    const DuiLib::CDuiString bookName = LookupBookName(entry.name);
    if (bookName.IsEmpty()) continue;
    auto cover = g_bookCoverControls.find(bookName);
    if (cover != g_bookCoverControls.end() && cover->second) cover->second->SetBkImage(colourPath);
  }
}

// While offline nothing is requested or changed, so the book list from the last sign-in stays.
void MainUi::RefreshFromServer() {
  if (CheckNetwork() != 0) return;
  loginReply = MainEndpoint().Login(user.userName, user.password, g_editionCode);
  ParseLoginReply(loginReply, user);
  // The list is emptied only while the main window exists; before that, the parsed books go into
  // whatever the list already holds.
  if (IsWindow(g_hMainWnd)) serverBooks.clear();
  ParseBookList(loginReply, serverBooks);
  RebuildBookEntries(serverBooks);
}

LRESULT MainUi::OnTimer(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

void MainUi::OnDownloadClick(const DuiLib::CDuiString&) {}

void MainUi::OnResumeClick(const DuiLib::CDuiString&) {}

// Nothing changes unless the item has both a state and controls. Controls 1 to 3 are hidden and
// control 0 is left alone. Control 4 gets "yuwen" for a listed book and "qidai" otherwise.
void MainUi::UpdateItemView(const DuiLib::CDuiString& item, bool listed) {
  auto state = itemStates.find(item);
  auto controls = itemControls.find(item);
  if (state == itemStates.end() || controls == itemControls.end()) return;
  const std::vector<DuiLib::CControlUI*>& list = controls->second;
  for (size_t i = 1; i < 4 && i < list.size(); ++i) {
    if (list[i]) list[i]->SetVisible(false);
  }
  if (list.size() > 4 && list[4]) list[4]->SetBkImage(listed ? u"yuwen" : u"qidai");
}

HRESULT MainUi::SaveConfig() { return E_FAIL; }

HRESULT MainUi::LoadConfig() { return E_FAIL; }

bool MainUi::CheckDiskSpace() { return false; }

// Callers must pass found as false, as it is only ever set to true.
void MainUi::FindCachedBook(const DuiLib::CDuiString& folder, const DuiLib::CDuiString& text,
                            bool& found) {
  WIN32_FIND_DATAW entry = {};
  HANDLE listing = FindFirstFileW(folder, &entry);
  // A pattern that matches nothing leaves found as it was.
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const DuiLib::CDuiString name = entry.cFileName;
    // Plain files and the "." and ".." entries are passed over.
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == u"." || name == u"..") {
      continue;
    }
    FindCachedBook(folder + u"\\*", text, found);
    // The match is on part of the name, so any folder name that contains text counts.
    if (name.Find(text) >= 0) found = true;
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

void MainUi::DeleteDirectoryTree(const DuiLib::CDuiString&) {}
