// The book items' download state machine: the download and waiting clicks,
// the progress poll and the blink of paused items, and each item's view.
#include <algorithm>
#include <map>

#include "DownloadList.h"
#include "DownloadProgress.h"
#include "Editions.h"
#include "Fetchor.h"
#include "FileHelpers.h"
#include "HttpClient.h"
#include "MainUi.h"
#include "MessageBoxes.h"
#include "ServerEndpoint.h"
#include "StatusPoller.h"
#include "UnpackBook.h"

using DuiLib::CControlUI;
using DuiLib::CDuiString;
using DuiLib::CProgressUI;

namespace {

std::map<CDuiString, int> MakeButtonX(const int (&x)[6]) {
  std::map<CDuiString, int> table;
  for (int k = 1; k <= 12; ++k) {
    CDuiString item;
    item.Format(u"download%d", k);
    table[item] = x[(k - 1) % 6];
  }
  return table;
}

enum ItemControl { kDownloadButton, kWaitingMark, kProgressBar, kDownloadedBadge, kCover };

}  // namespace

// Download button positions of the items: while busy, and while not downloaded.
const std::map<CDuiString, int> g_busyButtonX = MakeButtonX({35, 199, 363, 527, 691, 855});
const std::map<CDuiString, int> g_idleButtonX = MakeButtonX({75, 239, 403, 567, 731, 895});

namespace {

void PlaceButton(CControlUI* button, int x) {
  RECT rect{x, 7, x + 54, 29};
  button->SetPos(rect, true);
}

}  // namespace

CControlUI* MainUi::ItemControlAt(const CDuiString& item, int index) {
  auto controls = itemControls.find(item);
  if (controls == itemControls.end() || static_cast<int>(controls->second.size()) <= index)
    return nullptr;
  return controls->second[index];
}

void MainUi::PauseOtherDownloads(const CDuiString& except) {
  for (auto& [item, state] : itemStates) {
    if (item == except || state != ItemState::Downloading) continue;
    const DownloadRecord& record = downloads[item];
    if (record.gid != "error") engine->Pause(record.gid.c_str());
    state = ItemState::Paused;
    UpdateItemView(item, false);
    SetTimer(m_hWnd, TIMER_WAITING_BLINK, kWaitingBlinkMs, nullptr);
  }
}

void MainUi::RefreshListedBooks() {
  for (BookInfo& entry : serverBooks) {
    CDuiString book = LookupBookName(entry.name);
    if (!book.IsEmpty()) g_bookEntries[book] = &entry;
    UpdateItemView(u"download" + book.Mid(4), true);
  }
}

void MainUi::OnDownloadClick(const CDuiString& item) {
  auto found = itemStates.find(item);
  if (found == itemStates.end()) return;
  int32_t& state = found->second;
  if (state == ItemState::Downloading) {
    state = ItemState::Paused;
    if (CControlUI* button = ItemControlAt(item, kDownloadButton)) button->SetVisible(false);
    if (CControlUI* waiting = ItemControlAt(item, kWaitingMark)) {
      waiting->SetVisible(true);
      waiting->SetBkImage(u"waiting");
    }
    if (CControlUI* progress = ItemControlAt(item, kProgressBar)) progress->SetVisible(false);
    engine->Pause(downloads[item].gid.c_str());
    SetTimer(m_hWnd, TIMER_WAITING_BLINK, kWaitingBlinkMs, nullptr);
    KillTimer(m_hWnd, TIMER_PROGRESS_POLL);
    return;
  }
  if (state != ItemState::NotDownloaded) return;

  if (CheckDiskSpace()) return;
  if (CheckNetwork() != 0) {
    ShowToast(m_hWnd, u"网络连接不可用，请稍后再试");
    return;
  }
  state = ItemState::Downloading;
  if (CControlUI* button = ItemControlAt(item, kDownloadButton)) button->SetBkImage(u"downloading");
  PauseOtherDownloads(item);
  RefreshListedBooks();

  CDuiString book = u"book" + item.Mid(8);
  DownloadRecord& record = downloads[item];
  std::string reply;
  HttpGet(MainEndpoint().BookPackageRequestUrl(g_bookToServerName[book]), reply,
          kBookPackageTimeoutSeconds);
  // "null\n" names no package; neither does a reply without a line feed (a
  // failed request) nor a URL too long for the record: the URL held stays.
  size_t lineFeed = reply.find('\n');
  if (reply != "null\n" && lineFeed != std::string::npos) {
    reply.erase(lineFeed, 2);
    if (reply.size() < sizeof record.url) {
      std::fill(std::begin(record.url), std::end(record.url), '\0');
      reply.copy(record.url, reply.size());
    }
  }
  if (CControlUI* progress = ItemControlAt(item, kProgressBar)) progress->SetVisible(true);

  CDuiString cacheFolder = GetExeDir(0) + u"MyCaChe";
  bool cached = false;
  FindCachedBook(cacheFolder, book, cached);
  if (cached) DeleteDirectoryTree(cacheFolder + u"\\" + book);

  std::string gid = engine->downLoad(record.url);
  if (gid != "error") record.gid = gid;
  SaveConfig();
  SetTimer(m_hWnd, TIMER_PROGRESS_POLL, kProgressPollMs, nullptr);
}

void MainUi::OnResumeClick(const CDuiString& item) {
  auto found = itemStates.find(item);
  if (found == itemStates.end() || found->second != ItemState::Paused) return;
  PauseOtherDownloads(item);
  RefreshListedBooks();
  itemStates[item] = ItemState::Downloading;
  if (CControlUI* button = ItemControlAt(item, kDownloadButton)) {
    button->SetVisible(true);
    button->SetBkImage(u"downloading");
    PlaceButton(button, g_busyButtonX.at(item));
  }
  if (CControlUI* waiting = ItemControlAt(item, kWaitingMark)) waiting->SetVisible(false);
  if (CControlUI* progress = ItemControlAt(item, kProgressBar)) progress->SetVisible(true);
  engine->UnPause(downloads[item].gid.c_str());
  SetTimer(m_hWnd, TIMER_PROGRESS_POLL, kProgressPollMs, nullptr);
}

LRESULT MainUi::OnTimer(UINT, WPARAM timerId, LPARAM, BOOL&) {
  if (timerId == TIMER_PROGRESS_POLL) {
    // Each poll shows the answers of the status requests the poll before
    // handed over, and hands over the next ones.
    if (!statusPoller) statusPoller = std::make_unique<StatusPoller>();
    std::vector<StatusPoller::Answer> answers = statusPoller->TakeAnswers();
    std::vector<StatusPoller::Download> next;
    bool unpackStarted = false;
    for (auto& [item, state] : itemStates) {
      if (state != ItemState::Downloading && state != ItemState::Downloaded) continue;
      auto* progress = static_cast<CProgressUI*>(ItemControlAt(item, kProgressBar));
      if (state == ItemState::Downloaded) {
        if (progress) progress->SetValue(100);
        StartUnpack(item);
        unpackStarted = true;
        continue;
      }
      DownloadRecord& record = downloads[item];
      auto answer = std::find_if(answers.begin(), answers.end(), [&](const auto& answer) {
        return answer.item == item && answer.gid == record.gid;
      });
      if (answer != answers.end()) {
        const DLState& download = answer->state;
        if (download.gid != "error") {
          record.path = download.path;
          record.progress = download.progress;
          record.totalLength = download.totalLength;
          record.status = download.status;
        }
        if (progress) progress->SetValue(ProgressPercent(download));
        if (IsDownloadComplete(download)) {
          state = ItemState::Downloaded;
          StartUnpack(item);
          unpackStarted = true;
          continue;
        }
      }
      next.push_back({item, record.gid});
    }
    // A started unpack has stopped the poll.
    if (!unpackStarted) statusPoller->Ask(next);
  } else if (timerId == TIMER_WAITING_BLINK) {
    blinkPhase = blinkPhase == 0 ? 1 : 0;
    for (auto& [item, state] : itemStates) {
      if (state != ItemState::Paused) continue;
      if (CControlUI* waiting = ItemControlAt(item, kWaitingMark)) {
        waiting->SetBkImage(blinkPhase == 1 ? u"waiting1" : u"waiting");
      }
    }
  }
  return 0;
}

void MainUi::UpdateItemView(const CDuiString& item, bool listed) {
  auto found = itemStates.find(item);
  if (found == itemStates.end()) return;
  int32_t state = found->second;
  CControlUI* button = ItemControlAt(item, kDownloadButton);
  CControlUI* waiting = ItemControlAt(item, kWaitingMark);
  CControlUI* progress = ItemControlAt(item, kProgressBar);
  CControlUI* badge = ItemControlAt(item, kDownloadedBadge);
  CControlUI* cover = ItemControlAt(item, kCover);
  bool busy = state == ItemState::Downloading || state == ItemState::Downloaded;
  if (button) {
    if (state == ItemState::NotDownloaded) {
      PlaceButton(button, g_idleButtonX.at(item));
      button->SetBkImage(u"download");
      // A listed book can be fetched from its button; others have no package.
      button->SetVisible(listed);
    } else if (busy) {
      button->SetFloat(true);
      PlaceButton(button, g_busyButtonX.at(item));
      button->SetVisible(true);
      button->SetBkImage(u"downloading");
    } else {
      button->SetVisible(false);
    }
  }
  if (waiting) waiting->SetVisible(state == ItemState::Paused);
  if (progress) progress->SetVisible(busy);
  if (badge) badge->SetVisible(state == ItemState::Unpacked);
  if (cover && state == ItemState::NotDownloaded) cover->SetBkImage(listed ? u"yuwen" : u"qidai");
  if (busy) SetTimer(m_hWnd, TIMER_PROGRESS_POLL, kProgressPollMs, nullptr);
  if (state == ItemState::Paused) SetTimer(m_hWnd, TIMER_WAITING_BLINK, kWaitingBlinkMs, nullptr);
}
