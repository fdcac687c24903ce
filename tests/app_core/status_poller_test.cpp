// The progress poll's status requests against a stand-in for aria2 on the
// engine's port that holds its answer, as aria2 does while it flushes a
// finished file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Fetchor.h"
#include "Files.h"
#include "LocalFileServer.h"
#include "OneConnectionServer.h"
#include "StatusPoller.h"
#include "TempFolder.h"
#include "winapi/paths.h"

namespace {

using namespace std::chrono_literals;

const int kEnginePort = 10086;

// The engine sends its requests only to the aria2 it started: started in
// aria2's place from a folder of its own, a relay takes the engine's port
// and passes every connection on to the stand-in at `standInPort`.
class RelayAsAria2 {
 public:
  explicit RelayAsAria2(int standInPort) {
    const std::string binary = folder_.posix() + "/binary/";
    std::filesystem::create_directories(binary);
    std::ofstream(binary + "aria2.conf") << "rpc-listen-port=" << kEnginePort << "\n";
    std::ofstream(binary + "aria2.session");
    std::ofstream(binary + "aria2c.exe")
        << "#!/bin/sh\necho $$ > '" << binary << "pid'\nexec python3 '" TCP_RELAY "' "
        << kEnginePort << " " << standInPort << "\n";
    chmod((binary + "aria2c.exe").c_str(), 0755);
    started_ = engine_.Initbg(winapi::WindowsPath(binary).c_str(),
                              winapi::WindowsPath(folder_.posix()).c_str());
    // The engine's start does not wait for aria2; the relay writes its pid
    // first thing. (A connection to see whether it listens would take the
    // one that the stand-in serves.)
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (started_ && pid_ <= 0 && std::chrono::steady_clock::now() < deadline) {
      pid_ = std::atoi(testsupport::ReadWholeFile(binary + "pid").c_str());
      if (pid_ <= 0) std::this_thread::sleep_for(10ms);
    }
  }
  ~RelayAsAria2() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    EXPECT_TRUE(testsupport::WaitForNoListener(kEnginePort, 60s)) << "the relay stays";
  }
  bool started() const { return started_ && pid_ > 0; }

 private:
  testsupport::TempFolder folder_{"vq-poller-"};
  Fetchor engine_;
  bool started_ = false;
  pid_t pid_ = -1;
};

const char kStatusReply[] = R"({"id":1,"jsonrpc":"2.0","result":{"gid":"abc","status":"active",)"
                            R"("totalLength":"1000","completedLength":"500","files":[]}})";

// Polls as the window does until the stand-in has read `count` queries.
bool PollUntilAsked(StatusPoller& poller, const testsupport::OneConnectionServer& aria2,
                    int count) {
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (aria2.requests() < count && std::chrono::steady_clock::now() < deadline) {
    EXPECT_TRUE(poller.TakeAnswers().empty());
    std::this_thread::sleep_for(1ms);
  }
  return aria2.requests() >= count;
}

// Polls until `count` answers have come (or the deadline passes).
std::vector<StatusPoller::Answer> WaitForAnswers(StatusPoller& poller, size_t count) {
  auto deadline = std::chrono::steady_clock::now() + 60s;
  std::vector<StatusPoller::Answer> answers;
  while (answers.size() < count && std::chrono::steady_clock::now() < deadline) {
    for (StatusPoller::Answer& answer : poller.TakeAnswers()) answers.push_back(std::move(answer));
    std::this_thread::sleep_for(1ms);
  }
  return answers;
}

TEST(StatusPollerTest, AHeldAnswerHoldsNoPollAndIsShownOnceItComes) {
  testsupport::OneConnectionServer aria2(kStatusReply, 0, /*held=*/true);
  ASSERT_TRUE(aria2.running());
  RelayAsAria2 relay(aria2.port());
  ASSERT_TRUE(relay.started());
  StatusPoller poller;
  poller.Ask({{u"download1", "abc"}});
  ASSERT_TRUE(PollUntilAsked(poller, aria2, 1));

  // The polls that come while aria2 holds its answer return at once, find
  // nothing to show and ask nothing more.
  for (int poll = 0; poll < 20; ++poll) {
    poller.Ask({{u"download1", "abc"}});
    EXPECT_TRUE(poller.TakeAnswers().empty());
  }
  EXPECT_EQ(aria2.requests(), 1);

  aria2.Release();
  std::vector<StatusPoller::Answer> answers = WaitForAnswers(poller, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].item, u"download1");
  EXPECT_EQ(answers[0].gid, "abc");
  EXPECT_EQ(answers[0].state.status, "active");
  EXPECT_EQ(answers[0].state.progress, 0.5f);
  EXPECT_TRUE(poller.TakeAnswers().empty());  // each answer is given once

  // The next query of the download goes over the same connection; another
  // download's query needs a connection of its own, which the stand-in
  // refuses: that download reads as no download, as when aria2 is away.
  poller.Ask({{u"download1", "abc"}, {u"download2", "def"}});
  answers = WaitForAnswers(poller, 2);
  ASSERT_EQ(answers.size(), 2u);
  for (const StatusPoller::Answer& answer : answers) {
    if (answer.item == u"download1") {
      EXPECT_EQ(answer.state.gid, "abc");
    } else {
      EXPECT_EQ(answer.item, u"download2");
      EXPECT_EQ(answer.gid, "def");
      EXPECT_EQ(answer.state.gid, "error");
    }
  }
  EXPECT_EQ(aria2.requests(), 2);
}

}  // namespace
