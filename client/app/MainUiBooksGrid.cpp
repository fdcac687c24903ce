// The main window's notifications: notice, menu, school page, the book
// grid's clicks and its first layout; bringing the grid in line with the
// server; opening a book full screen.
#include "BookBrowser.h"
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

constexpr int kBadgeControl = 3;

const WCHAR kWelcomeText[] =
    u"亲爱的老师：\n\n    您好，欢迎使用多媒体教学软件。\n\n    此教学软件为多地教研专家联合编审；"
    u"深入解读教材课标，精心课\t\t\t\t\t\t程设计，结合一线教师实际课堂场景；专业团队打造的多媒体教"
    u"学软件，"
    u"直接就能上课。\n\n    售后服务问题欢迎致电4000000000。";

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
      if (!OpenBook(name)) return;  // consumed
    } else if (name == u"schoolName") {
      OpenSchoolPage();
    } else if (Contains(name, u"download")) {
      OnDownloadClick(name);
    } else if (Contains(name, u"waiting")) {
      OnResumeClick(u"download" + name.Mid(7));
    }
  } else if (msg.sType == u"itemclick") {
    if (name == u"help") return;
  } else if (msg.sType == u"windowinit") {
    RefreshBookGrid();
    ShowMainWindow();
  }
  WindowImplBase::Notify(msg);
}

void MainUi::ShowNotice() {
  if (g_currentNotice.content[0] == 0) {
    ShowMessageWindow(m_hWnd, u"消息", kWelcomeText);
    return;
  }
  if (redDotControl) redDotControl->SetVisible(false);
  ShowMessageWindow(m_hWnd, g_currentNotice.title, g_currentNotice.content);
  swprintf_s(g_currentNotice.readFlag, 2, u"%s", u"1");
  WriteNoticeFile(g_noticeFilePath);
}

void MainUi::OpenSchoolPage() {
  CDuiString address =
      MainEndpoint().baseUrlW + u"/prepare/tarskmanager!selectSchool.action?userId=" + user.userId;
  std::string pageUrl = winapi::ToAnsi(address.GetData());
  MyBrowser page(u"Regist", pageUrl.c_str());
  page.Create(m_hWnd, u"MyBrowser", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  page.CenterWindow();
  page.ShowModal();
}

bool MainUi::OpenBook(const CDuiString& senderName) {
  CDuiString book = u"book" + senderName.Mid(4);
  CDuiString item = u"download" + senderName.Mid(4);
  int n = ItemNumber(book, 4);
  bool listed = false;
  for (const BookInfo& entry : serverBooks) listed = listed || LookupBookName(entry.name) == book;
  if (!listed || n == 0) return false;

  RefreshFromServer();
  bool online = CheckNetwork() == 0;
  if (bookSlots[n - 1].updateAvailable) {
    if (!online) return false;
    if (ShowMessageBox(m_hWnd, u"发现内容更新，建议重新缓存本地内容，点击确定后开始更新。") == 1) {
      itemStates[item] = ItemState::NotDownloaded;
      bookSlots[n - 1].updateAvailable = false;
      SaveConfig();
      OnDownloadClick(item);
      return false;
    }
  }
  if (!online) {
    WCHAR cacheFolder[MAX_PATH] = {};
    swprintf_s(cacheFolder, MAX_PATH, u"%sMyCaChe", GetExeDir(0).GetData());
    if (!IsCachedBookFolder(cacheFolder, book)) {
      ShowToast(m_hWnd, u"当前断网状态，此书没有缓存内容");
      return false;
    }
  }
  const BookInfo* entry = LookupBookEntry(book);
  if (!entry) return true;

  for (auto& [other, state] : itemStates) {
    if (state != ItemState::Downloading) continue;
    const DownloadRecord& record = downloads[other];
    if (record.gid != "error") {
      engine->Pause(record.gid.c_str());
      KillTimer(m_hWnd, TIMER_PROGRESS_POLL);
    }
    state = ItemState::Paused;
    UpdateItemView(other, false);
  }

  CDuiString address = entry->path + u"?id=" + user.userId + u"&name=null";
  std::string pageUrl = winapi::ToAnsi(address.GetData());
  BookBrowser viewer(book, pageUrl.c_str());
  viewer.Create(m_hWnd, u"BookBrowser", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  viewer.CenterWindow();
  viewer.user = user;
  viewer.ShowModal();

  auto state = itemStates.find(item);
  if (state != itemStates.end() && state->second == ItemState::Unpacked &&
      itemControls.count(item)) {
    state->second = ItemState::Opened;
    if (CControlUI* badge = itemControls[item].size() > kBadgeControl
                                ? itemControls[item][kBadgeControl]
                                : nullptr) {
      badge->SetVisible(false);
    }
  }
  return true;
}

bool MainUi::IsCachedBookFolder(const CDuiString& cacheFolder, const CDuiString& book) {
  // The cache search, with the sub-folder's whole name compared.
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(cacheFolder + u"\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool cached = false;
  do {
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
    int n = ItemNumber(book, 4);
    CDuiString item = u"download" + book.Mid(4);
    if (n == 0 || bookSlots[n - 1].version == entry.version) continue;
    int32_t& state = itemStates[item];
    if (state == ItemState::Unpacked || state == ItemState::Opened) {
      bookSlots[n - 1].updateAvailable = true;
    } else if (state == ItemState::Paused && bookSlots[n - 1].version != u"-1") {
      engine->reMove(downloads[item].gid.c_str());
      state = ItemState::NotDownloaded;
      UpdateItemView(item, true);
    }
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
    CDuiString book = LookupBookName(entry.name);
    int n = ItemNumber(book, 4);
    if (n == 0 || bookSlots[n - 1].version == entry.version) continue;
    int32_t state = itemStates[u"download" + book.Mid(4)];
    if (state == ItemState::Unpacked || state == ItemState::Opened)
      bookSlots[n - 1].updateAvailable = true;
  }
}
