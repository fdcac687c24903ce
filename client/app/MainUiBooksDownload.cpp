// The book items' download state machine: the download and waiting clicks,
// the progress poll and the blink of paused items, and each item's view.
#include <algorithm>
#include <cassert>
#include <map>

#include "ClientTexts.h"
#include "DownloadList.h"
#include "Editions.h"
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

// Items k and k+6 share a column.
std::map<CDuiString, int> MakeButtonX(const int (&x)[6]) {
  std::map<CDuiString, int> table;
  // Example: item index 7 falls in column 7 % 6 = 1, so its busy x is 199 and its idle x is 239.
  for (const BookSlot& slot : BookSlot::All()) table[slot.ItemName()] = x[slot.Index() % 6];
  return table;
}

// These are positions in an item's itemControls vector: button 0, waiting mark 1, progress bar 2,
// badge 3 and cover 4.
enum ItemControl { kDownloadButton, kWaitingMark, kProgressBar, kDownloadedBadge, kCover };

}  // namespace

// Download button positions of the items: while busy, and while not downloaded.
const std::map<CDuiString, int> g_busyButtonX = MakeButtonX({35, 199, 363, 527, 691, 855});
// Each idle x lies 40 pixels to the right of the busy x in the same column.
const std::map<CDuiString, int> g_idleButtonX = MakeButtonX({75, 239, 403, 567, 731, 895});

namespace {

void PlaceButton(CControlUI* button, int x) {
  // The button is 54 by 22 pixels, from y 7 to 29. Example: x 35 gives a rectangle from 35 to 89.
  RECT rect{x, 7, x + 54, 29};
  button->SetPos(rect, true);
}

}  // namespace

// Returns null when the item has no controls or its vector is too short for index. The element
// stored at index may itself be null.
CControlUI* MainUi::ItemControlAt(const CDuiString& item, int index) {
  auto controls = itemControls.find(item);
  if (controls == itemControls.end() || static_cast<int>(controls->second.size()) <= index)
    return nullptr;
  return controls->second[index];
}

// The order matters. Other downloads pause before or after this item's change, the state is set
// before the engine call, and the poll is decided only once the state and any unpack start are in
// place. A follow-on download click comes last, so it sees the final state.
void MainUi::ApplyTransition(const CDuiString& item, const Transition& transition) {
  const unsigned effects = transition.effects;
  // The other items pause before this item's state and engine call. kPauseOthers below pauses them
  // after the views instead.
  if (effects & kPauseOthersFirst) {
    PauseDownloadingItems(ItemEvent::OtherDownloadStarts, item);
    RefreshListedBooks();
  }
  itemStates[item] = transition.to;
  // operator[] creates an empty record for an item that has none. Engine() is null before
  // WM_CREATE and is passed on as it is.
  CallEngine(transition.engine, downloads[item], Engine());

  std::optional<BookSlot> slot = BookSlot::FromItem(item);
  if (effects & kShowState) {
    // An item counts as listed when its slot's book has an entry.
    UpdateItemView(item, slot && LookupBookEntry(slot->BookName()) != nullptr);
  }
  CControlUI* button = ItemControlAt(item, kDownloadButton);
  CControlUI* waiting = ItemControlAt(item, kWaitingMark);
  CControlUI* progress = ItemControlAt(item, kProgressBar);
  if (effects & kShowPausedMark) {
    if (button) button->SetVisible(false);
    if (waiting) {
      waiting->SetVisible(true);
      waiting->SetBkImage(u"waiting");
    }
    if (progress) progress->SetVisible(false);
  }
  if (effects & kShowResumed) {
    if (button) {
      button->SetVisible(true);
      button->SetBkImage(u"downloading");
      // at() throws std::out_of_range for an item that is not one of the twelve.
      PlaceButton(button, g_busyButtonX.at(item));
    }
    if (waiting) waiting->SetVisible(false);
    if (progress) progress->SetVisible(true);
  }
  if ((effects & kShowBusyButton) && button) button->SetBkImage(u"downloading");
  if (effects & kHideBadge) {
    if (CControlUI* badge = ItemControlAt(item, kDownloadedBadge)) badge->SetVisible(false);
  }

  if (effects & kPauseOthers) {
    PauseDownloadingItems(ItemEvent::OtherDownloadStarts, item);
    RefreshListedBooks();
  }
  if (effects & kFetchPackage) FetchPackage(item);
  // SetTimer with an id that is already set replaces that timer, so arming the blink again only
  // restarts its period.
  if (effects & kArmBlink) SetTimer(m_hWnd, TIMER_WAITING_BLINK, kWaitingBlinkMs, nullptr);
  if (effects & kStartUnpack) StartUnpack(item);
  if (slot) UpdateBookSlot(*slot, effects);
  UpdateProgressPoll();
  if (effects & kSaveList) SaveConfig();
  if (effects & kToastUnpackFailed) ShowToast(m_hWnd, kUnpackFailedText);
  // The click is worked out against the new state and can apply one more transition.
  if (effects & kClickDownload) OnDownloadClick(item);
}

void MainUi::UpdateBookSlot(const BookSlot& slot, unsigned effects) {
  BookInfo& local = bookSlots[slot.Index()];
  // The update flag clears and the version is set. A version this run noted at fetch time wins and
  // is used up; otherwise the book's listed version is used. With neither, the old version stays.
  if (effects & kRecordVersion) {
    local.updateAvailable = false;
    // A package fetched by an earlier run takes the version listed now.
    std::optional<CDuiString> version;
    auto fetched = fetchedVersions.find(slot.ItemName());
    if (fetched != fetchedVersions.end()) {
      version = fetched->second;
      fetchedVersions.erase(fetched);
    } else {
      version = ListedVersion(slot.BookName());
    }
    if (version) local.version = *version;
  }
  if (effects & kMarkUpdate) local.updateAvailable = true;
  // When both flags come, kClearUpdate wins because it runs last.
  if (effects & kClearUpdate) local.updateAvailable = false;
}

std::optional<CDuiString> MainUi::ListedVersion(const CDuiString& book) const {
  for (const BookInfo& entry : serverBooks) {
    // The first matching entry decides, even when later entries for the same book list another
    // version.
    if (LookupBookName(entry.name) == book) return entry.version;
  }
  return std::nullopt;
}

// Passing an item in except keeps the item that starts its own download running. The default empty
// name pauses every downloading item.
void MainUi::PauseDownloadingItems(ItemEvent event, const CDuiString& except) {
  for (auto& [item, state] : itemStates) {
    if (item != except && state == ItemState::Downloading)
      ApplyTransition(item, NextTransition(event, state));
  }
}

void MainUi::RefreshListedBooks() {
  for (const BookInfo& entry : serverBooks) {
    // A name that is not one of the edition's twelve is no item.
    if (auto slot = BookSlot::FromBook(LookupBookName(entry.name)))
      UpdateItemView(slot->ItemName(), true);
  }
}

// Unknown items are ignored. The path, space and network checks run only when the transition would
// fetch, and each shows its own message. A failed check leaves the state as it was.
void MainUi::OnDownloadClick(const CDuiString& item) {
  auto found = itemStates.find(item);
  if (found == itemStates.end()) return;
  const Transition transition = NextTransition(ItemEvent::DownloadClicked, found->second);
  if (transition.effects & kFetchPackage) {
    if (CheckProgramFolderLength(item) || CheckDiskSpace()) return;
    if (CheckNetwork() != 0) {
      ShowToast(m_hWnd, kNoNetworkText);
      return;
    }
  }
  ApplyTransition(item, transition);
}

// The version listed at request time is noted now. When the book is not listed, any older note is
// dropped so it cannot be used later.
void MainUi::FetchPackage(const CDuiString& item) {
  std::optional<BookSlot> slot = BookSlot::FromItem(item);
  if (!slot) return;
  DownloadRecord& record = downloads[item];
  if (std::optional<CDuiString> version = ListedVersion(slot->BookName()))
    fetchedVersions[item] = *version;
  else
    fetchedVersions.erase(item);
  std::string reply;
  HttpGet(MainEndpoint().BookPackageRequestUrl(g_bookToServerName[slot->BookName()]), reply,
          kBookPackageTimeoutSeconds);
  // "null\n" names no package; neither does a reply without a line feed (a
  // failed request) nor a URL too long for the record: the URL held stays.
  size_t lineFeed = reply.find('\n');
  if (reply != "null\n" && lineFeed != std::string::npos) {
    reply.erase(lineFeed, 2);
    // The URL must leave room for a terminating zero. The buffer is zeroed first, so the copied
    // text always ends in one.
    if (reply.size() < sizeof record.url) {
      std::fill(std::begin(record.url), std::end(record.url), '\0');
      reply.copy(record.url, reply.size());
    }
  }
  if (CControlUI* progress = ItemControlAt(item, kProgressBar)) progress->SetVisible(true);

  // This local value hides the member of the same name.
  const CDuiString programFolder = GetExeDir(0);
  bool cached = false;
  FindCachedBook(CacheRootFolder(programFolder), slot->BookName(), cached);
  // The slot's cache folder is deleted only when the cache search found a folder whose name
  // contains the book's name.
  if (cached) DeleteDirectoryTree(slot->CacheFolder(programFolder));

  // With no engine the download does not start, but the list is still saved.
  if (Engine()) StartDownload(record, *Engine());
  SaveConfig();
}

void MainUi::OnResumeClick(const CDuiString& item) {
  auto found = itemStates.find(item);
  if (found == itemStates.end()) return;
  ApplyTransition(item, NextTransition(ItemEvent::WaitingClicked, found->second));
}

LRESULT MainUi::OnTimer(UINT, WPARAM timerId, LPARAM, BOOL&) {
  if (timerId == TIMER_PROGRESS_POLL) {
    // Each poll shows the answers of the status requests the poll before
    // handed over, and hands over the next ones.
    if (!statusPoller) statusPoller = std::make_unique<StatusPoller>();
    std::vector<StatusPoller::Answer> answers = statusPoller->TakeAnswers();
    std::vector<StatusPoller::Download> next;
    for (auto& [item, state] : itemStates) {
      // Only Downloading and Downloaded items are polled. A Downloaded item gets a null reading.
      if (state != ItemState::Downloading && state != ItemState::Downloaded) continue;
      DownloadRecord& record = downloads[item];
      const DLState* reading = nullptr;
      if (state == ItemState::Downloading) {
        // An answer must match both the item and its current gid, so an answer about an earlier
        // download of the same item is ignored.
        auto answer = std::find_if(answers.begin(), answers.end(), [&](const auto& answer) {
          return answer.item == item && answer.gid == record.gid;
        });
        if (answer != answers.end()) reading = &answer->state;
      }
      PollResult poll = PollItem(state, record, reading);
      // A negative percent leaves the bar as it is.
      if (poll.percent >= 0) {
        if (auto* progress = static_cast<CProgressUI*>(ItemControlAt(item, kProgressBar)))
          progress->SetValue(poll.percent);
      }
      // Most polls leave the item as it is.
      if (poll.transition.to != state || poll.transition.engine != EngineCall::None ||
          poll.transition.effects != 0)
        ApplyTransition(item, poll.transition);
      // state refers to the map entry, so after a transition it already holds the new state. Only
      // items still downloading are asked about next time.
      if (state == ItemState::Downloading) next.push_back({item, record.gid});
    }
    statusPoller->Ask(next);
    // The transitions above can leave no work, and then the poll stops.
    UpdateProgressPoll();
  } else if (timerId == TIMER_WAITING_BLINK) {
    // The phase flips each time the timer fires, so the image changes every 500 ms.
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

void MainUi::UpdateProgressPoll() {
  // Only finished downloads left, waiting for the unpack at work: the poll
  // rests until that unpack is handed over.
  const bool hasWork = PollHasWork(itemStates, unpacks.Busy());
  // When nothing changed the timer is left alone, so an armed poll keeps its period.
  if (hasWork == progressPollArmed) return;
  progressPollArmed = hasWork;
  if (hasWork)
    SetTimer(m_hWnd, TIMER_PROGRESS_POLL, kProgressPollMs, nullptr);
  else
    KillTimer(m_hWnd, TIMER_PROGRESS_POLL);
}

void MainUi::AssertUiThread() const {
  // Also passes when m_hWnd is not, or is no longer, a window.
  assert(!IsWindow(m_hWnd) || GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId());
}

void MainUi::UpdateItemView(const CDuiString& item, bool listed) {
  AssertUiThread();
  auto found = itemStates.find(item);
  if (found == itemStates.end()) return;
  int32_t state = found->second;
  CControlUI* button = ItemControlAt(item, kDownloadButton);
  CControlUI* waiting = ItemControlAt(item, kWaitingMark);
  CControlUI* progress = ItemControlAt(item, kProgressBar);
  CControlUI* badge = ItemControlAt(item, kDownloadedBadge);
  CControlUI* cover = ItemControlAt(item, kCover);
  // A Downloaded item waits for its unpack and looks like a running download, with the busy button
  // and the bar.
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
      // Paused and Unpacked items show no download button.
      button->SetVisible(false);
    }
  }
  if (waiting) waiting->SetVisible(state == ItemState::Paused);
  if (progress) progress->SetVisible(busy);
  if (badge) badge->SetVisible(state == ItemState::Unpacked);
  // The cover changes only for items that are not downloaded.
  if (cover && state == ItemState::NotDownloaded) cover->SetBkImage(listed ? u"yuwen" : u"qidai");
  // Any paused item starts the blink; this function never stops it.
  if (state == ItemState::Paused) SetTimer(m_hWnd, TIMER_WAITING_BLINK, kWaitingBlinkMs, nullptr);
}
