// The download state machine's whole table, and the engine calls and polls
// it makes, over an engine that records what it is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DownloadMachine.h"

namespace {

using DuiLib::CDuiString;
using S = ItemState;
using E = ItemEvent;
using C = EngineCall;

// Makes no download. Each call appends one line, naming the call and its argument, to calls in
// call order. Start answers with startReply, which a test sets to decide whether the start is
// refused.
class RecordingEngine : public DownloadEngine {
 public:
  std::string Start(const char* url) override {
    calls.push_back(std::string("start ") + url);
    return startReply;
  }
  void Pause(const std::string& gid) override { calls.push_back("pause " + gid); }
  void Resume(const std::string& gid) override { calls.push_back("resume " + gid); }
  void Remove(const std::string& gid) override { calls.push_back("remove " + gid); }

  std::vector<std::string> calls;
  // The tests treat the gid "error" as naming no download, so a start that gets this default reply
  // leaves the record's gid unchanged (AStartKeepsTheOldGidWhenTheEngineRefuses).
  std::string startReply = "error";
};

DownloadRecord RecordWithGid(const char* gid) {
  DownloadRecord record;
  record.gid = gid;
  std::strcpy(record.url, "http://127.0.0.1/book.7z");
  return record;
}

// Holds all sixteen events. Both table tests loop over this list, so an event left out here is
// never checked in any state.
const E kEvents[] = {
    E::DownloadClicked,
    E::OtherDownloadStarts,
    E::WaitingClicked,
    E::PollReadComplete,
    E::PollMetDownloaded,
    E::UnpackDone,
    E::UnpackFailed,
    E::PackageMissing,
    E::BookOpening,
    E::OwnBookClosed,
    E::NewerVersionAccepted,
    E::GridFoundNewerVersion,
    E::GridFoundNewerFirstVersion,
    E::RefreshFoundNewerVersion,
    E::SignOut,
    E::ShutDown,
};

}  // namespace

// Every event in every state: the rows below, and for every other pair the
// state kept with no engine call and no effect. A changed row fails here.
TEST(DownloadMachine, EveryEventInEveryState) {
  // from and to are int32_t so that from can hold kEveryState. effects is the k... flags OR-ed
  // together, compared as a whole.
  struct Row {
    E event;
    int32_t from;
    int32_t to;
    C engine;
    unsigned effects;
  };
  // -1 lies outside the state range walked below, so a row with it matches every state.
  // NewerVersionAccepted uses it to send each state to NotDownloaded.
  const int32_t kEveryState = -1;
  // clang-format off
  const Row rows[] = {
      {E::DownloadClicked, S::NotDownloaded, S::Downloading, C::None,
       kShowBusyButton | kPauseOthers | kFetchPackage},
      {E::DownloadClicked, S::Downloading, S::Paused, C::Pause, kShowPausedMark | kArmBlink},
      {E::OtherDownloadStarts, S::Downloading, S::Paused, C::PauseUnlessNoDownload,
       kShowState | kArmBlink},
      {E::WaitingClicked, S::Paused, S::Downloading, C::Resume, kPauseOthersFirst | kShowResumed},
      {E::PollReadComplete, S::Downloading, S::Downloaded, C::None, kStartUnpack},
      {E::PollMetDownloaded, S::Downloaded, S::Downloaded, C::None, kStartUnpack},
      {E::UnpackDone, S::Downloaded, S::Unpacked, C::None,
       kShowState | kRecordVersion | kSaveList},
      {E::UnpackFailed, S::Downloaded, S::NotDownloaded, C::None,
       kShowState | kSaveList | kToastUnpackFailed},
      {E::PackageMissing, S::Downloaded, S::NotDownloaded, C::None, kShowState | kSaveList},
      {E::BookOpening, S::Downloading, S::Paused, C::PauseUnlessNoDownload, kShowState},
      {E::OwnBookClosed, S::Unpacked, S::Opened, C::None, kHideBadge},
      {E::NewerVersionAccepted, kEveryState, S::NotDownloaded, C::None,
       kClearUpdate | kSaveList | kClickDownload},
      {E::GridFoundNewerVersion, S::Unpacked, S::Unpacked, C::None, kMarkUpdate},
      {E::GridFoundNewerVersion, S::Opened, S::Opened, C::None, kMarkUpdate},
      {E::GridFoundNewerVersion, S::Paused, S::NotDownloaded, C::Remove, kShowState},
      {E::GridFoundNewerFirstVersion, S::Unpacked, S::Unpacked, C::None, kMarkUpdate},
      {E::GridFoundNewerFirstVersion, S::Opened, S::Opened, C::None, kMarkUpdate},
      {E::RefreshFoundNewerVersion, S::Unpacked, S::Unpacked, C::None, kMarkUpdate},
      {E::RefreshFoundNewerVersion, S::Opened, S::Opened, C::None, kMarkUpdate},
      {E::SignOut, S::Downloading, S::Paused, C::PauseUnlessNoDownload, kShowState | kArmBlink},
      {E::ShutDown, S::Downloading, S::Paused, C::PauseUnlessNoDownload, 0},
  };
  // clang-format on
  for (E event : kEvents) {
    // Walks the states by number, which relies on NotDownloaded through Opened being consecutive
    // integers with these two at the ends.
    for (int32_t from = S::NotDownloaded; from <= S::Opened; ++from) {
      // Used when no row matches the pair: the state is kept, with no engine call and no effect.
      Row expected{event, from, from, C::None, 0};
      for (const Row& row : rows) {
        // A later matching row overwrites an earlier one, so the last match wins. A kEveryState
        // row matches the same way an exact one does.
        if (row.event == event && (row.from == from || row.from == kEveryState)) {
          expected = row;
          // Puts back the real state so a wildcard row reads as if written for this state. Only
          // to, engine and effects are compared.
          expected.from = from;
        }
      }
      Transition got = NextTransition(event, from);
      SCOPED_TRACE("event " + std::to_string(static_cast<int>(event)) + " from " +
                   std::to_string(from));
      EXPECT_EQ(got.to, expected.to);
      EXPECT_EQ(got.engine, expected.engine);
      EXPECT_EQ(got.effects, expected.effects);
    }
  }
}

// Whether the poll runs follows from the states alone. The stranded case:
// an item whose unpack got no thread waits first in line, and only the poll
// tries it again, so nothing that happens to another item (a pause, a book
// opened) may leave the poll without that work.
TEST(DownloadMachine, ThePollRunsWhileAnUnpackWaitsForAThreadWhateverHappensToTheOthers) {
  for (E event : kEvents) {
    for (int32_t from = S::NotDownloaded; from <= S::Opened; ++from) {
      SCOPED_TRACE("event " + std::to_string(static_cast<int>(event)) + " from " +
                   std::to_string(from));
      // download1 stays Downloaded, an item whose unpack is waiting for a thread. download2 takes
      // whatever state the event leads to.
      const int32_t to = NextTransition(event, from).to;
      const std::map<CDuiString, int32_t> states{{u"download1", S::Downloaded}, {u"download2", to}};
      // With no unpack at work, that waiting item alone must keep the poll running, whatever the
      // other item's state.
      EXPECT_TRUE(PollHasWork(states, false));
      // With an unpack at work, a finished download waits for its hand-over.
      EXPECT_EQ(PollHasWork(states, true), to == S::Downloading);
    }
  }
  // Nothing downloads or waits for a thread: the poll rests.
  EXPECT_FALSE(PollHasWork({}, false));
  // Paused, Unpacked, Opened and NotDownloaded each leave the poll idle when no unpack is at work.
  EXPECT_FALSE(PollHasWork({{u"download1", S::Paused},
                            {u"download2", S::Unpacked},
                            {u"download3", S::Opened},
                            {u"download4", S::NotDownloaded}},
                           false));
}

// CallEngine returns whether it reached the engine. In these cases only PauseUnlessNoDownload
// holds back the gid "error"; Pause and Resume pass it on, and None never calls.
TEST(DownloadMachine, EngineCallsAndTheGidThatNamesNoDownload) {
  struct Case {
    C call;
    const char* gid;
    bool made;
    const char* engineCall;
  } cases[] = {
      {C::None, "2089b05ecca3d829", false, nullptr},
      {C::Pause, "2089b05ecca3d829", true, "pause 2089b05ecca3d829"},
      {C::Pause, "error", true, "pause error"},
      {C::PauseUnlessNoDownload, "2089b05ecca3d829", true, "pause 2089b05ecca3d829"},
      {C::PauseUnlessNoDownload, "error", false, nullptr},
      {C::Resume, "error", true, "resume error"},
      {C::Remove, "2089b05ecca3d829", true, "remove 2089b05ecca3d829"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + c.gid);
    RecordingEngine engine;
    // A fresh engine for each case keeps calls down to this case's single call, or none.
    EXPECT_EQ(CallEngine(c.call, RecordWithGid(c.gid), &engine), c.made);
    std::vector<std::string> expected;
    if (c.engineCall) expected.push_back(c.engineCall);
    EXPECT_EQ(engine.calls, expected);
    // With a null engine, every call kind, None included, returns false.
    EXPECT_FALSE(CallEngine(c.call, RecordWithGid(c.gid), nullptr));
  }
}

TEST(DownloadMachine, AStartKeepsTheOldGidWhenTheEngineRefuses) {
  RecordingEngine engine;
  DownloadRecord record = RecordWithGid("0000000000000001");
  // startReply is still "error" here, so the start is refused and the old gid stays.
  StartDownload(record, engine);
  EXPECT_EQ(record.gid, "0000000000000001");
  // A real gid from the engine replaces the record's gid.
  engine.startReply = "2089b05ecca3d829";
  StartDownload(record, engine);
  EXPECT_EQ(record.gid, "2089b05ecca3d829");
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"start http://127.0.0.1/book.7z",
                                                    "start http://127.0.0.1/book.7z"}));
}

TEST(DownloadMachine, PollReadsOnlyDownloadingItemsAndUnpacksCompleteOnes) {
  DLState reading;
  reading.gid = "2089b05ecca3d829";
  reading.path = "/dist/KJ_DowndLoads/book.7z";
  reading.status = "active";
  reading.totalLength = 1000;
  // 0.999 would round to 100, but a download that is not "complete" shows at most 99.
  reading.progress = 0.999f;

  DownloadRecord record = RecordWithGid("2089b05ecca3d829");
  PollResult poll = PollItem(S::Downloading, record, &reading);
  EXPECT_EQ(poll.percent, 99);
  EXPECT_EQ(poll.transition.to, S::Downloading);
  EXPECT_EQ(poll.transition.effects, 0u);
  // Polling a Downloading item copies the reading's path, length and status into the record.
  EXPECT_EQ(record.path, "/dist/KJ_DowndLoads/book.7z");
  EXPECT_EQ(record.totalLength, 1000);
  EXPECT_EQ(record.status, "active");

  reading.status = "complete";
  reading.progress = 1.0f;
  poll = PollItem(S::Downloading, record, &reading);
  EXPECT_EQ(poll.percent, 100);
  // The status "complete" is what moves the item to Downloaded and asks for an unpack.
  EXPECT_EQ(poll.transition.to, S::Downloaded);
  EXPECT_EQ(poll.transition.effects, kStartUnpack);

  // An unknown download shows 0 % and leaves the record as it was; no
  // reading yet leaves the bar alone.
  DLState unknown;
  unknown.gid = "error";
  // For the unknown gid the percent is 0 and the record is not updated: its status is still
  // "complete" from the poll before.
  poll = PollItem(S::Downloading, record, &unknown);
  EXPECT_EQ(poll.percent, 0);
  EXPECT_EQ(record.status, "complete");
  EXPECT_EQ(poll.transition.to, S::Downloading);
  poll = PollItem(S::Downloading, record, nullptr);
  EXPECT_EQ(poll.percent, -1);
  EXPECT_EQ(poll.transition.effects, 0u);

  // An item still to unpack shows full and is unpacked again; others are
  // left alone.
  poll = PollItem(S::Downloaded, record, &reading);
  // A Downloaded item shows 100 and asks for kStartUnpack on every poll. That repeat is how an
  // unpack that found no thread is tried again.
  EXPECT_EQ(poll.percent, 100);
  EXPECT_EQ(poll.transition.effects, kStartUnpack);
  // Even with a reading at hand, these states get -1, keep their state and ask for no effect.
  for (int32_t state : {S::NotDownloaded, S::Paused, S::Unpacked, S::Opened}) {
    poll = PollItem(state, record, &reading);
    EXPECT_EQ(poll.percent, -1);
    EXPECT_EQ(poll.transition.to, state);
    EXPECT_EQ(poll.transition.effects, 0u);
  }
}
