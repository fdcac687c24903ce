// The book items' download state machine as one table: for each event and
// state, the state the item goes to, the engine call it makes and what the
// main window does about it. MainUi looks every transition up here and
// carries the effects out in a fixed order (MainUiBooksDownload.cpp); the
// table test holds every row. Whether the progress poll runs follows from
// the items' states alone (PollHasWork), not from any one transition.
#pragma once

#include <dui/UIString.h>

#include <cstdint>
#include <map>
#include <string>

#include "DownloadRecord.h"
#include "Fetchor.h"

// What the state machine asks of the download engine. (The progress poll
// reads the engine on a thread of its own: StatusPoller.h.)
class DownloadEngine {
 public:
  virtual ~DownloadEngine() = default;
  // The new download's gid, "error" when the engine refused it.
  virtual std::string Start(const char* url) = 0;
  virtual void Pause(const std::string& gid) = 0;
  virtual void Resume(const std::string& gid) = 0;
  virtual void Remove(const std::string& gid) = 0;
};

// The client's engine behind that interface; results the client never reads
// are dropped here.
class FetchorEngine : public DownloadEngine {
 public:
  explicit FetchorEngine(Fetchor& fetchor) : fetchor_(fetchor) {}
  std::string Start(const char* url) override { return fetchor_.downLoad(url); }
  void Pause(const std::string& gid) override { fetchor_.Pause(gid.c_str()); }
  void Resume(const std::string& gid) override { fetchor_.UnPause(gid.c_str()); }
  void Remove(const std::string& gid) override { fetchor_.reMove(gid.c_str()); }

 private:
  Fetchor& fetchor_;
};

enum class ItemEvent {
  DownloadClicked,      // the item's download button: starts or pauses
  OtherDownloadStarts,  // another item's download starts or resumes
  WaitingClicked,       // the item's waiting mark: resumes
  PollReadComplete,     // the progress poll reads the package whole
  PollMetDownloaded,    // the progress poll meets an item still to unpack
  UnpackDone,
  UnpackFailed,
  PackageMissing,              // the unpack finds the package gone
  BookOpening,                 // a book viewer is about to open
  OwnBookClosed,               // the item's own book viewer has closed
  NewerVersionAccepted,        // the teacher accepts to fetch a newer version
  GridFoundNewerVersion,       // the grid sees a new server version of a book once unpacked
  GridFoundNewerFirstVersion,  // ... of a book never unpacked (slot version "-1")
  RefreshFoundNewerVersion,    // the sign-in refresh before a book opens sees one
  SignOut,
  ShutDown,
};

enum class EngineCall {
  None,
  Pause,
  PauseUnlessNoDownload,  // Pause, but no call for the gid "error"
  Resume,
  Remove,
};

// What the window does besides setting the state and calling the engine.
enum ItemEffect : unsigned {
  kShowState = 1u << 0,         // UpdateItemView (listed: the book is in the server's list)
  kShowPausedMark = 1u << 1,    // button and bar hidden, waiting mark shown as "waiting"
  kShowResumed = 1u << 2,       // button shown busy as "downloading", mark hidden, bar shown
  kShowBusyButton = 1u << 3,    // the download button's picture becomes "downloading"
  kHideBadge = 1u << 4,         // the downloaded badge goes
  kPauseOthers = 1u << 5,       // after the state: the other downloads paused, listed books shown
  kPauseOthersFirst = 1u << 6,  // the same before the state, so the item's own view comes last
  kFetchPackage = 1u << 7,      // package address, old cache folder deleted, engine start, saved
  kArmBlink = 1u << 8,
  kStartUnpack = 1u << 9,
  kRecordVersion = 1u << 10,  // the slot takes its package's version, its update flag cleared
  kMarkUpdate = 1u << 11,     // the slot's update flag set
  kClearUpdate = 1u << 12,    // the slot's update flag cleared
  kSaveList = 1u << 13,
  kClickDownload = 1u << 14,  // then as a click on the download button
  kToastUnpackFailed = 1u << 15,
};

struct Transition {
  int32_t to;
  EngineCall engine = EngineCall::None;
  unsigned effects = 0;
};

// The row for an event in a state; an event that does nothing in that state
// keeps it, with no engine call and no effect.
Transition NextTransition(ItemEvent event, int32_t from);

// Makes the transition's engine call for a record's download. False when no
// call was made (none asked, no engine, or no download to pause).
bool CallEngine(EngineCall call, const DownloadRecord& record, DownloadEngine* engine);

// Hands the record's package address to the engine; the record takes the
// new gid, or keeps its own when the engine refuses.
void StartDownload(DownloadRecord& record, DownloadEngine& engine);

// What the progress poll makes of an item: the bar's value and the
// transition. A Downloaded item shows full and is unpacked again.
struct PollResult {
  int percent = -1;  // the progress bar's new value; -1 leaves the bar alone
  Transition transition;
};
// Whether the progress poll has work: an item is Downloading, or one is
// Downloaded while no unpack is at work (its unpack waits for a thread,
// and only the poll tries it again). The main window arms or kills the poll
// by this after every transition, poll and unpack hand-over.
bool PollHasWork(const std::map<DuiLib::CDuiString, int32_t>& itemStates, bool unpackAtWork);

// One poll of an item in any state. A Downloading item with a reading of
// its download: the record takes what the engine reports (path, progress,
// total length and status) when the engine knows the download. Without a
// reading (none has come yet) nothing changes.
PollResult PollItem(int32_t state, DownloadRecord& record, const DLState* reading);
