// The main window's notifications: notice, menu, school page, the book
// grid's clicks and its first layout; bringing the grid in line with the
// server; opening a book full screen.
#include "BookBrowser.h"
#include "ClientTexts.h"
#include "DownloadList.h"
#include "Editions.h"
#include "Fetchor.h"
#include "FileHelpers.h"
#include "HttpClient.h"
#include "JsonReplies.h"
#include "MainUi.h"
#include "MenuDlg.h"
#include "MessageBoxes.h"
#include "MyBrowser.h"
#include "NoticeRecord.h"
#include "WindowStyles.h"

using DuiLib::CControlUI;
using DuiLib::CDuiString;

namespace {

// Case as CDuiString::Find compares; true when part occurs anywhere in text.
bool Contains(const CDuiString& text, LPCWSTR part) { return text.Find(part) >= 0; }

}  // namespace

void MainUi::Notify(DuiLib::TNotifyUI& msg) {
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == u"click") {
    if (name == u"msg") {
      ShowNotice();
    } else if (name == u"function") {
      auto* menu = new MenuDlg;
      menu->Create(m_hWnd, u"pMenu", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
      menu->ShowWindow(true, true);
    } else if (Contains(name, u"book") || Contains(name, u"levl") || Contains(name, u"name")) {
      // When OpenBook returns false, the base class never sees the click.
      if (!OpenBook(name)) return;  // consumed
    } else if (name == u"schoolName") {
      OpenSchoolPage();
    } else if (Contains(name, u"download")) {
      OnDownloadClick(name);
    } else if (Contains(name, u"waiting")) {
      // A waiting mark's name is turned into its item. A name that matches no slot is ignored.
      if (auto slot = BookSlot::FromName(name, u"waiting")) OnResumeClick(slot->ItemName());
    }
  } else if (msg.sType == u"itemclick") {
    // An itemclick on "help" is not passed on to the base class.
    if (name == u"help") return;
  } else if (msg.sType == u"windowinit") {
    RefreshBookGrid();
    ShowMainWindow();
  }
  WindowImplBase::Notify(msg);
}

void MainUi::ShowNotice() {
  // With no notice content the welcome text is shown, and the red dot and read flag stay as they
  // are.
  if (g_currentNotice.content[0] == 0) {
    ShowMessageWindow(m_hWnd, kNoticeTitle, kWelcomeText);
    return;
  }
  if (redDotControl) redDotControl->SetVisible(false);
  ShowMessageWindow(m_hWnd, g_currentNotice.title, g_currentNotice.content);
  // The count of 2 holds the "1" and its terminating zero. The flag is then written to the notice
  // file.
  swprintf_s(g_currentNotice.readFlag, 2, u"%s", u"1");
  WriteNoticeFile(g_noticeFilePath);
}

void MainUi::OpenSchoolPage() {
  std::string pageUrl = MainEndpoint().SelectSchoolPageUrl(user.userId);
  // ShowModal returns only once the page window is closed.
  MyBrowser page(u"Regist", pageUrl.c_str());
  page.Create(m_hWnd, u"MyBrowser", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  page.CenterWindow();
  page.ShowModal();
}

bool MainUi::OpenBook(const CDuiString& senderName) {
  // "book", "levl" and "name" all have four characters.
  std::optional<BookSlot> slot = BookSlot::FromNumberText(senderName.Mid(4));
  // A name whose remaining characters give no slot is consumed without any action.
  if (!slot) return false;
  const CDuiString book = slot->BookName();
  const CDuiString item = slot->ItemName();
  bool listed = false;
  for (const BookInfo& entry : serverBooks) listed = listed || LookupBookName(entry.name) == book;
  if (!listed) return false;

  RefreshFromServer();
  bool online = CheckNetwork() == 0;
  // When an update is offered and the client is offline, the click ends silently. When the offer
  // is accepted (box result 1), the update transition runs instead of opening the book. When it is
  // declined, the copy already held opens.
  if (bookSlots[slot->Index()].updateAvailable) {
    if (!online) return false;
    if (ShowMessageBox(m_hWnd, kBookUpdateOfferText) == 1) {
      // operator[] gives an item with no state the default state before the transition is chosen.
      ApplyTransition(item, NextTransition(ItemEvent::NewerVersionAccepted, itemStates[item]));
      return false;
    }
  }
  if (!online) {
    // Offline, only a cache sub-folder whose whole name equals the book lets the book open.
    if (!IsCachedBookFolder(CacheRootFolder(GetExeDir(0)), book)) {
      ShowToast(m_hWnd, kOfflineNotCachedText);
      return false;
    }
  }
  const BookInfo* entry = LookupBookEntry(book);
  // A listed book with no entry opens nothing, but the click still goes on to the base class.
  if (!entry) return true;

  // With no except, every downloading item pauses before the modal viewer blocks this thread.
  PauseDownloadingItems(ItemEvent::BookOpening);

  // Example: an entry path P and user id 42 give "P?id=42&name=null".
  CDuiString address = entry->path + u"?id=" + user.userId + u"&name=null";
  std::string pageUrl = winapi::ToAnsi(address.GetData());
  BookBrowser viewer(book, pageUrl.c_str());
  viewer.Create(m_hWnd, u"BookBrowser", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  viewer.CenterWindow();
  viewer.user = user;
  viewer.ShowModal();

  auto state = itemStates.find(item);
  if (state != itemStates.end() && itemControls.count(item))
    ApplyTransition(item, NextTransition(ItemEvent::OwnBookClosed, state->second));
  return true;
}

bool MainUi::IsCachedBookFolder(const CDuiString& cacheFolder, const CDuiString& book) {
  // The cache search, with the sub-folder's whole name compared.
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(cacheFolder + u"\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool cached = false;
  do {
    // Unlike FindCachedBook, the whole folder name must equal the book.
    cached =
        cached || ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && book == entry.cFileName);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return cached;
}

void MainUi::RefreshBookGrid() {
  programFolder = GetExeDir(0);
  CDuiString colourPath = programFolder + u"Resources\\skins\\pictures\\" + g_colorPicture;
  if (schoolNameLabel) schoolNameLabel->SetText(user.schoolName);
  if (logoControl) logoControl->SetBkImage(logoPath);
  for (const BookInfo& entry : serverBooks) {
    CDuiString book = LookupBookName(entry.name);
    if (book.IsEmpty()) continue;
    auto cover = g_bookCoverControls.find(book);
    if (cover != g_bookCoverControls.end() && cover->second) cover->second->SetBkImage(colourPath);
    std::optional<BookSlot> slot = BookSlot::FromBook(book);
    // Books without a slot, and books whose stored version equals the listed one, are skipped.
    if (!slot || bookSlots[slot->Index()].version == entry.version) continue;
    // A stored version of "-1" chooses the first-version event; any other difference chooses the
    // newer-version event.
    const ItemEvent event = bookSlots[slot->Index()].version == u"-1"
                                ? ItemEvent::GridFoundNewerFirstVersion
                                : ItemEvent::GridFoundNewerVersion;
    const CDuiString item = slot->ItemName();
    ApplyTransition(item, NextTransition(event, itemStates[item]));
  }
}

void MainUi::RefreshFromServer() {
  if (CheckNetwork() != 0) return;
  CDuiString reply = MainEndpoint().Login(user.userName, user.password, g_editionCode);
  loginReply = reply;
  ParseLoginReply(reply, user);
  if (IsWindow(g_hMainWnd)) serverBooks.clear();
  ParseBookList(reply, serverBooks);
  RebuildBookEntries(serverBooks);
  for (const BookInfo& entry : serverBooks) {
    std::optional<BookSlot> slot = BookSlot::FromBook(LookupBookName(entry.name));
    // Every version difference takes the same event here, including a stored "-1".
    if (!slot || bookSlots[slot->Index()].version == entry.version) continue;
    const CDuiString item = slot->ItemName();
    ApplyTransition(item, NextTransition(ItemEvent::RefreshFoundNewerVersion, itemStates[item]));
  }
}
