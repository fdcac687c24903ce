#include "DownloadMachine.h"

#include <iterator>

#include "DownloadProgress.h"

namespace {

struct Row {
  ItemEvent event;
  int32_t from;
  Transition transition;
};

using S = ItemState;
using E = ItemEvent;
using C = EngineCall;

// A row for every state.
constexpr int32_t kAnyState = -1;

// Every transition of an item; an event in a state not listed does nothing.
// clang-format off
const Row kRows[] = {
    // A download starts once disk space and the network are good; the item
    // shows as downloading while the others are paused and the listed books
    // shown again.
    {E::DownloadClicked, S::NotDownloaded,
     {S::Downloading, C::None, kShowBusyButton | kPauseOthers | kFetchPackage}},
    // The pause click asks the engine even for the gid "error": the other
    // pauses skip it because that item never had a download.
    {E::DownloadClicked, S::Downloading,
     {S::Paused, C::Pause, kShowPausedMark | kArmBlink}},
    {E::OtherDownloadStarts, S::Downloading,
     {S::Paused, C::PauseUnlessNoDownload, kShowState | kArmBlink}},
    // A resume pauses the others before it sets its own view.
    {E::WaitingClicked, S::Paused,
     {S::Downloading, C::Resume, kPauseOthersFirst | kShowResumed}},
    // A finished package waits its turn in the unpack line.
    {E::PollReadComplete, S::Downloading, {S::Downloaded, C::None, kStartUnpack}},
    {E::PollMetDownloaded, S::Downloaded, {S::Downloaded, C::None, kStartUnpack}},
    {E::UnpackDone, S::Downloaded,
     {S::Unpacked, C::None, kShowState | kRecordVersion | kSaveList}},
    // A package that did not unpack is fetched again from the download button.
    {E::UnpackFailed, S::Downloaded,
     {S::NotDownloaded, C::None, kShowState | kSaveList | kToastUnpackFailed}},
    // A package lost by an earlier run is fetched again.
    {E::PackageMissing, S::Downloaded,
     {S::NotDownloaded, C::None, kShowState | kSaveList}},
    // Opening a book pauses the download; the paused view arms the blink.
    {E::BookOpening, S::Downloading, {S::Paused, C::PauseUnlessNoDownload, kShowState}},
    {E::OwnBookClosed, S::Unpacked, {S::Opened, C::None, kHideBadge}},
    // The offer of a newer version comes only for an unpacked book, yet its
    // acceptance starts the download again whatever the state.
    {E::NewerVersionAccepted, kAnyState,
     {S::NotDownloaded, C::None, kClearUpdate | kSaveList | kClickDownload}},
    {E::GridFoundNewerVersion, S::Unpacked, {S::Unpacked, C::None, kMarkUpdate}},
    {E::GridFoundNewerVersion, S::Opened, {S::Opened, C::None, kMarkUpdate}},
    // A paused download of an older version goes; the book is offered afresh.
    {E::GridFoundNewerVersion, S::Paused, {S::NotDownloaded, C::Remove, kShowState}},
    // A paused first download survives a new server version.
    {E::GridFoundNewerFirstVersion, S::Unpacked, {S::Unpacked, C::None, kMarkUpdate}},
    {E::GridFoundNewerFirstVersion, S::Opened, {S::Opened, C::None, kMarkUpdate}},
    // The refresh before opening only marks the update; the grid does the rest.
    {E::RefreshFoundNewerVersion, S::Unpacked, {S::Unpacked, C::None, kMarkUpdate}},
    {E::RefreshFoundNewerVersion, S::Opened, {S::Opened, C::None, kMarkUpdate}},
    {E::SignOut, S::Downloading, {S::Paused, C::PauseUnlessNoDownload, kShowState | kArmBlink}},
    // At shut-down the window is going: no view.
    {E::ShutDown, S::Downloading, {S::Paused, C::PauseUnlessNoDownload, 0}},
};
// clang-format on

}  // namespace

Transition NextTransition(ItemEvent event, int32_t from) {
  for (const Row& row : kRows) {
    if (row.event == event && (row.from == from || row.from == kAnyState)) return row.transition;
  }
  return Transition{from};
}

bool CallEngine(EngineCall call, const DownloadRecord& record, DownloadEngine* engine) {
  if (!engine || call == EngineCall::None) return false;
  switch (call) {
    case EngineCall::PauseUnlessNoDownload:
      if (record.gid == "error") return false;
      [[fallthrough]];
    case EngineCall::Pause:
      engine->Pause(record.gid);
      return true;
    case EngineCall::Resume:
      engine->Resume(record.gid);
      return true;
    case EngineCall::Remove:
      engine->Remove(record.gid);
      return true;
    case EngineCall::None:
      break;
  }
  return false;
}

void StartDownload(DownloadRecord& record, DownloadEngine& engine) {
  std::string gid = engine.Start(record.url);
  if (gid != "error") record.gid = gid;
}

bool PollHasWork(const std::map<DuiLib::CDuiString, int32_t>& itemStates, bool unpackAtWork) {
  for (const auto& [item, state] : itemStates) {
    if (state == ItemState::Downloading || (state == ItemState::Downloaded && !unpackAtWork))
      return true;
  }
  return false;
}

PollResult PollItem(int32_t state, DownloadRecord& record, const DLState* reading) {
  PollResult result;
  result.transition = NextTransition(ItemEvent::PollMetDownloaded, state);
  if (state == ItemState::Downloaded) result.percent = 100;
  if (state != ItemState::Downloading || !reading) return result;
  if (reading->gid != "error") {
    record.path = reading->path;
    record.progress = reading->progress;
    record.totalLength = reading->totalLength;
    record.status = reading->status;
  }
  result.percent = ProgressPercent(*reading);
  if (IsDownloadComplete(*reading))
    result.transition = NextTransition(ItemEvent::PollReadComplete, state);
  return result;
}
