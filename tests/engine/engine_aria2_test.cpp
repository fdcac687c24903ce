// The client's engine (libFetchor, port 10086) against the real aria2 and a
// local file server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "Aria2TestFolder.h"
#include "ChildProcess.h"
#include "Fetchor.h"
#include "Files.h"
#include "HangGuard.h"
#include "LocalFileServer.h"
#include "RecordingListener.h"
#include "RpcSecret.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "winapi/errors.h"
#include "winapi/text.h"
#include "winapi/winsock.h"

namespace {

using testsupport::ReadWholeFile;

using namespace std::chrono_literals;
using enginetest::ClientPort;
using enginetest::UpdaterPort;
using testsupport::LocalFileServer;
using testsupport::TempFolder;

const long long SmallSize = 300000;
const long long SlowSize = 4 << 20;
const long SlowRate = 256 << 10;  // a slow download lasts ~16 s: long enough to pause

bool Listed(const std::vector<DLState>& states, const std::string& gid) {
  return std::any_of(states.begin(), states.end(), [&](const DLState& s) { return s.gid == gid; });
}

class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new TempFolder("vq-engine-files-");
    testsupport::WritePatternFile(files_->posix() + "/small.bin", SmallSize);
    testsupport::WritePatternFile(files_->posix() + "/slow.bin", SlowSize);
    server_ = new LocalFileServer(files_->posix());
    slowServer_ = new LocalFileServer(files_->posix(), SlowRate);
  }
  static void TearDownTestSuite() {
    delete slowServer_;
    delete server_;
    delete files_;
  }

  void SetUp() override {
    ASSERT_TRUE(server_->running() && slowServer_->running());
    // Another run's aria2 on our port would answer in ours' place.
    ASSERT_TRUE(testsupport::WaitForNoListener(ClientPort, 60s)) << "port 10086 stays busy";
  }

  void TearDown() override {
    if (started_ && !folder_.Aria2Processes().empty()) engine_.destroy();
    EXPECT_TRUE(folder_.EndAria2Processes(30s)) << "aria2 did not shut down";
  }

  // Starts aria2 from the program folder and waits until it answers.
  void Start() {
    ASSERT_TRUE(engine_.Initbg(folder_.Aria2Folder().c_str(), folder_.DownloadFolder().c_str()));
    started_ = true;
    ASSERT_TRUE(testsupport::WaitForListener(ClientPort, 20s)) << "aria2 did not open its port";
  }

  // Polls the download's state until `done` holds or the deadline passes.
  DLState WaitFor(const std::string& gid, const std::function<bool(const DLState&)>& done,
                  std::chrono::milliseconds deadline = 30s) {
    auto end = std::chrono::steady_clock::now() + deadline;
    DLState state = engine_.GetDLState(gid.c_str());
    while (!done(state) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(10ms);
      state = engine_.GetDLState(gid.c_str());
    }
    return state;
  }
  DLState WaitForStatus(const std::string& gid, const std::string& status) {
    return WaitFor(gid, [&](const DLState& s) { return s.status == status; });
  }

  static TempFolder* files_;
  static LocalFileServer* server_;
  static LocalFileServer* slowServer_;
  enginetest::ProgramFolder folder_;
  Fetchor engine_;
  bool started_ = false;
};

TempFolder* EngineTest::files_ = nullptr;
LocalFileServer* EngineTest::server_ = nullptr;
LocalFileServer* EngineTest::slowServer_ = nullptr;

TEST_F(EngineTest, StartsAria2HiddenAndDownloadsToCompletion) {
  Start();
  std::vector<pid_t> running = folder_.Aria2Processes();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(enginetest::KernelNameOf(running[0]), "aria2c.exe");
  std::string binary = folder_.Aria2Path();
  std::vector<std::string> expected = {
      "aria2c",
      "--enable-rpc=true",
      "--save-session=" + binary + "aria2.session",
      "--input-file=" + binary + "aria2.session",
      "--conf-path=" + binary + "aria2.conf",
      "--dir=" + folder_.DownloadPath(),
  };
  std::vector<std::string> args = enginetest::ArgumentsOf(running[0]);
  EXPECT_EQ(args, expected);
  std::string secret = folder_.Secret();
  ASSERT_FALSE(secret.empty());
  for (const std::string& arg : args) EXPECT_EQ(arg.find(secret), std::string::npos);

  std::string url = server_->Url("small.bin");
  std::string gid = engine_.downLoad(url.c_str());
  ASSERT_EQ(gid.size(), 16u) << gid;

  testing::internal::CaptureStderr();
  DLState state = WaitForStatus(gid, "complete");
  std::string traced = testing::internal::GetCapturedStderr();
  EXPECT_EQ(traced.find(folder_.Secret()), std::string::npos) << "the status query was traced";

  EXPECT_EQ(state.gid, gid);
  EXPECT_EQ(state.status, "complete");
  EXPECT_EQ(state.totalLength, SmallSize);
  EXPECT_EQ(state.progress, 1.0f);
  EXPECT_EQ(state.uri, url);
  std::string fullPath = folder_.DownloadPath() + "/small.bin";
  EXPECT_EQ(state.path, fullPath.substr(10));
  EXPECT_EQ(ReadWholeFile(fullPath), ReadWholeFile(files_->posix() + "/small.bin"));
  EXPECT_TRUE(Listed(engine_.GetStoppedListDLState(), gid));
  EXPECT_FALSE(Listed(engine_.GetActiveListDLState(), gid));
}

TEST_F(EngineTest, SlowDownloadPausesResumesAndIsRemoved) {
  Start();
  std::string gid = engine_.downLoad(slowServer_->Url("slow.bin").c_str());
  ASSERT_EQ(gid.size(), 16u) << gid;
  DLState state = WaitFor(gid, [](const DLState& s) { return s.status == "active" && s.progress > 0; });
  ASSERT_EQ(state.status, "active");
  EXPECT_EQ(state.totalLength, SlowSize);
  EXPECT_LT(state.progress, 1.0f);

  EXPECT_TRUE(engine_.Pause(gid.c_str()));
  EXPECT_EQ(WaitForStatus(gid, "paused").status, "paused");
  EXPECT_TRUE(Listed(engine_.GetWaitingListDLState(), gid));
  float pausedAt = engine_.GetDLState(gid.c_str()).progress;

  EXPECT_TRUE(engine_.UnPause(gid.c_str()));
  state = WaitFor(gid, [&](const DLState& s) { return s.status == "active" && s.progress > pausedAt; });
  EXPECT_EQ(state.status, "active");
  EXPECT_GT(state.progress, pausedAt);
  EXPECT_TRUE(Listed(engine_.GetActiveListDLState(), gid));

  EXPECT_TRUE(engine_.reMove(gid.c_str()));
  EXPECT_EQ(WaitForStatus(gid, "removed").status, "removed");
}

TEST_F(EngineTest, UnknownGidsAndOddAddressesGetAria2sAnswers) {
  Start();
  const char* unknown = "0123456789abcdef";
  DLState state = engine_.GetDLState(unknown);
  EXPECT_EQ(state.gid, "error");
  EXPECT_EQ(state.path, "");
  EXPECT_EQ(state.status, "");
  EXPECT_EQ(state.totalLength, 0);
  EXPECT_FALSE(engine_.Pause(unknown));
  EXPECT_FALSE(engine_.UnPause(unknown));
  EXPECT_FALSE(engine_.reMove(unknown));
  EXPECT_EQ(engine_.downLoad(""), "error");

  // Quote and backslash travel escaped; aria2 keeps the backslash and
  // percent-encodes the quotes itself.
  std::string url = server_->Url("small.bin?q=\"a\\b\"");
  std::string gid = engine_.downLoad(url.c_str());
  ASSERT_EQ(gid.size(), 16u) << gid;
  EXPECT_EQ(engine_.GetDLState(gid.c_str()).uri, server_->Url("small.bin?q=%22a\\b%22"));
}

TEST_F(EngineTest, UnfinishedDownloadKeepsItsGidAcrossARestart) {
  Start();
  std::string gid = engine_.downLoad(slowServer_->Url("slow.bin").c_str());
  ASSERT_EQ(gid.size(), 16u) << gid;
  engine_.destroy();
  ASSERT_TRUE(folder_.EndAria2Processes(30s)) << "aria2 did not shut down";
  EXPECT_NE(ReadWholeFile(folder_.Aria2Path() + "aria2.session").find("gid=" + gid), std::string::npos);

  Start();
  DLState state = engine_.GetDLState(gid.c_str());
  EXPECT_EQ(state.gid, gid);
  EXPECT_TRUE(state.status == "active" || state.status == "waiting") << state.status;
  EXPECT_TRUE(engine_.reMove(gid.c_str()));
}

// One status query of the progress poll: asked, then moved on until its
// answer is in.
DLState QueryStatus(FetchorStatusQuery& query, const std::string& gid) {
  DLState state;
  EXPECT_TRUE(query.Ask(gid.c_str()));
  auto end = std::chrono::steady_clock::now() + 60s;
  while (!query.Answer(&state) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  return state;
}

// The poll's query keeps its handle and connection from one answer to the
// next: it reads no download while aria2 is away, and its download again,
// with the same request, once aria2 is back; a new gid gets its own answer.
TEST_F(EngineTest, AKeptStatusQueryFollowsItsDownloadAcrossAnAria2Restart) {
  FetchorStatusQuery query;
  EXPECT_EQ(QueryStatus(query, "2089b05ecca3d829").gid, "error");  // refused
  Start();
  std::string gid = engine_.downLoad(slowServer_->Url("slow.bin").c_str());
  ASSERT_EQ(gid.size(), 16u) << gid;
  for (int poll = 0; poll < 3; ++poll) {
    DLState state = QueryStatus(query, gid);
    EXPECT_EQ(state.gid, gid);
    EXPECT_TRUE(state.totalLength == 0 || state.totalLength == SlowSize) << state.totalLength;
    EXPECT_NE(state.status, "");
  }
  EXPECT_EQ(QueryStatus(query, "0123456789abcdef").gid, "error");  // aria2 knows no such gid
  EXPECT_EQ(QueryStatus(query, gid).gid, gid);

  engine_.destroy();
  ASSERT_TRUE(folder_.EndAria2Processes(30s)) << "aria2 did not shut down";
  EXPECT_EQ(QueryStatus(query, gid).gid, "error");

  Start();
  DLState state = QueryStatus(query, gid);
  EXPECT_EQ(state.gid, gid);
  EXPECT_TRUE(state.status == "active" || state.status == "waiting") << state.status;
  EXPECT_TRUE(engine_.reMove(gid.c_str()));
}

// What another local program gets when it asks the client's aria2 to fetch
// a file into a folder of its choosing with the given token: aria2's reply.
std::string AddUriFromAnotherProcess(const std::string& token, const std::string& url,
                                     const std::string& folder) {
  std::string params = "[\"" + url + "\"],{\"dir\":\"" + folder + "\"}";
  if (!token.empty()) params = "\"token:" + token + "\"," + params;
  std::string body = "{\"jsonrpc\":\"2.0\",\"id\":\"x\",\"method\":\"aria2.addUri\",\"params\":[" +
                     params + "]}";
  return testsupport::RunToEnd({"curl", "-s", "--max-time", "60", "-d", body,
                                "http://127.0.0.1:10086/jsonrpc"})
      .output;
}

// The program folder ships aria2.conf without a secret; each install makes
// its own at the engine's first start, readable by its owner only, and
// nothing without it can drive aria2.
TEST_F(EngineTest, EachInstallMakesItsOwnSecretAndNothingElseDrivesAria2) {
  enginetest::ProgramFolder other;
  std::string otherSecret;
  ASSERT_EQ(InstallRpcSecret(other.Aria2Folder() + u"aria2.conf", otherSecret), ERROR_SUCCESS);
  Start();
  std::string secret = folder_.Secret();
  EXPECT_EQ(secret.size(), 48u);
  EXPECT_NE(secret, otherSecret);
  struct stat conf;
  ASSERT_EQ(stat((folder_.Aria2Path() + "aria2.conf").c_str(), &conf), 0);
  EXPECT_EQ(conf.st_mode & 0777, 0600u);

  std::string elsewhere = folder_.path() + "/elsewhere";
  const struct {
    const char* name;
    std::string token;
    bool obeyed;
  } askers[] = {
      {"no token", "", false},
      {"another install's secret", otherSecret, false},
      {"a guessed secret", std::string(48, '0'), false},
      {"this install's secret", secret, true},
  };
  for (const auto& asker : askers) {
    SCOPED_TRACE(asker.name);
    std::string reply = AddUriFromAnotherProcess(asker.token, server_->Url("small.bin"), elsewhere);
    if (!asker.obeyed) {
      EXPECT_NE(reply.find("Unauthorized"), std::string::npos) << reply;
      continue;
    }
    size_t at = reply.find("\"result\":\"");
    ASSERT_NE(at, std::string::npos) << reply;
    EXPECT_EQ(WaitForStatus(reply.substr(at + 10, 16), "complete").progress, 1.0f);
  }
  // Only the install's own request wrote there.
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(elsewhere))
    written.push_back(entry.path().filename());
  EXPECT_EQ(written, std::vector<std::string>{"small.bin"});
}

// A package address that answers with a torrent or a metalink is saved as
// the file it is: aria2 follows neither, and no socket of aria2 is open
// beyond the loopback address.
TEST_F(EngineTest, TorrentsAndMetalinksAreSavedNotFollowed) {
  // A one-file torrent and a metalink naming small.bin under another name.
  std::string pieces(20, '\x11');
  std::ofstream(files_->posix() + "/book.torrent", std::ios::binary)
      << "d4:infod6:lengthi5e4:name6:bt.bin12:piece lengthi16384e6:pieces20:" + pieces + "ee";
  std::ofstream(files_->posix() + "/book.meta4", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\"><file name=\"followed.bin\"><url>" +
             server_->Url("small.bin") + "</url></file></metalink>\n";
  Start();
  std::set<std::string> ours;
  for (const char* name : {"book.torrent", "book.meta4"}) {
    SCOPED_TRACE(name);
    std::string gid = engine_.downLoad(server_->Url(name).c_str());
    ASSERT_EQ(gid.size(), 16u) << gid;
    EXPECT_EQ(WaitForStatus(gid, "complete").progress, 1.0f);
    ours.insert(gid);
  }
  // A followed file would be a download of its own, made as its source completed.
  std::set<std::string> all;
  for (const auto& list : {engine_.GetActiveListDLState(), engine_.GetWaitingListDLState(),
                           engine_.GetStoppedListDLState()})
    for (const DLState& state : list) all.insert(state.gid);
  EXPECT_EQ(all, ours);
  std::vector<std::string> saved;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.DownloadPath()))
    saved.push_back(entry.path().filename());
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, (std::vector<std::string>{"book.meta4", "book.torrent"}));

  std::vector<pid_t> aria2 = folder_.Aria2Processes();
  ASSERT_EQ(aria2.size(), 1u);
  std::vector<enginetest::OpenSocket> sockets = enginetest::SocketsOf(aria2[0]);
  EXPECT_FALSE(sockets.empty());
  for (const enginetest::OpenSocket& socket : sockets)
    EXPECT_TRUE(socket.loopback) << socket.table << " " << socket.localAddress;
}

// A hand-edited secret with a quote or a backslash must not break the
// status query, which carries the token in its address.
TEST_F(EngineTest, SecretsWithQuotesAndBackslashesServeEveryRequest) {
  for (const std::string secret : {"se\"cr\"et", "back\\slash", "\\\"],\"mix"}) {
    std::string conf = folder_.Aria2Path() + "aria2.conf";
    std::ofstream(conf, std::ios::trunc)
        << "rpc-listen-port=10086\nrpc-listen-all=false\nrpc-secret=" << secret << "\n";
    // The owner's alone, as the engine keeps it: a secret others could read
    // would be replaced.
    ASSERT_EQ(chmod(conf.c_str(), 0600), 0);
    ASSERT_EQ(folder_.Secret(), secret);
    Start();
    EXPECT_EQ(folder_.Secret(), secret);
    std::string gid = engine_.downLoad(server_->Url("small.bin").c_str());
    ASSERT_EQ(gid.size(), 16u) << secret << ": " << gid;
    EXPECT_EQ(WaitForStatus(gid, "complete").progress, 1.0f) << secret;
    EXPECT_TRUE(Listed(engine_.GetStoppedListDLState(), gid)) << secret;
    engine_.destroy();
    EXPECT_TRUE(folder_.EndAria2Processes(30s)) << secret;
    ASSERT_TRUE(testsupport::WaitForNoListener(ClientPort, 60s)) << "port 10086 stays busy";
  }
  started_ = false;
}

TEST_F(EngineTest, WithoutAria2EveryRequestFailsQuicklyInBand) {
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(engine_.downLoad(server_->Url("small.bin").c_str()), "error");
  DLState state = engine_.GetDLState("2089b05ecca3d829");
  EXPECT_EQ(state.gid, "error");
  EXPECT_EQ(state.status, "");
  EXPECT_EQ(state.progress, 0.0f);
  EXPECT_TRUE(engine_.GetActiveListDLState().empty());
  EXPECT_TRUE(engine_.GetWaitingListDLState().empty());
  EXPECT_TRUE(engine_.GetStoppedListDLState().empty());
  EXPECT_TRUE(engine_.Pause("2089b05ecca3d829"));
  EXPECT_TRUE(engine_.UnPause("2089b05ecca3d829"));
  EXPECT_TRUE(engine_.reMove("2089b05ecca3d829"));
  engine_.reMoveAll();
  engine_.destroy();
  auto elapsed = std::chrono::steady_clock::now() - begin;
  EXPECT_GE(elapsed, 500ms);  // destroy's wait
  EXPECT_LT(elapsed, 5s);
}

TEST_F(EngineTest, ClientAndUpdaterEnginesRunSideBySideOnTheirOwnPorts) {
  ASSERT_TRUE(testsupport::WaitForNoListener(UpdaterPort, 60s)) << "port 10087 stays busy";
  std::string clientTrace = folder_.path() + "/client-debug.txt";
  std::string updaterTrace = folder_.path() + "/updater-debug.txt";
  setenv("VELQUIN_DEBUG_OUTPUT", clientTrace.c_str(), 1);
  Start();
  unsetenv("VELQUIN_DEBUG_OUTPUT");
  std::string clientGid = engine_.downLoad(slowServer_->Url("slow.bin").c_str());
  ASSERT_EQ(clientGid.size(), 16u) << clientGid;

  std::u16string updaterFolder = folder_.Aria2Folder("plugins1");
  testsupport::RunResult probe = testsupport::RunToEnd(
      {UPDATER_ENGINE_PROBE, winapi::ToUtf8(updaterFolder), winapi::ToUtf8(folder_.DownloadFolder()),
       server_->Url("small.bin"), clientGid},
      {"VELQUIN_DEBUG_OUTPUT=" + updaterTrace});
  ASSERT_EQ(probe.status, 0) << probe.output;
  const std::string& report = probe.output;
  std::string updaterGid = report.substr(0, report.find('\n')).substr(4);
  ASSERT_EQ(updaterGid.size(), 16u) << report;
  EXPECT_EQ(report, "gid=" + updaterGid + "\nstatus=complete\nforeign=error\n");
  EXPECT_EQ(engine_.GetDLState(updaterGid.c_str()).gid, "error");
  EXPECT_EQ(engine_.GetDLState(clientGid.c_str()).gid, clientGid);

  // Only the updater's build traces aria2's command line.
  std::u16string downloads = folder_.DownloadFolder();
  std::u16string commandLine = u"aria2c --enable-rpc=true --save-session=\"" + updaterFolder +
                               u"aria2.session\" --input-file=\"" + updaterFolder +
                               u"aria2.session\" --conf-path=\"" + updaterFolder +
                               u"aria2.conf\" --dir=\"" + downloads + u"\"\n";
  EXPECT_EQ(ReadWholeFile(updaterTrace), winapi::ToUtf8(commandLine));
  EXPECT_FALSE(std::filesystem::exists(clientTrace));
}

// The engine's box, as it reaches standard error without a display.
std::string StartFailureBox(int code) {
  return "[错误] 启动Aria失败，错误代码:" + std::to_string(code) + "\n";
}

// What keeps aria2 from starting shows the engine's box and starts nothing:
// a missing program, or an aria2.conf whose read fails (a link to
// /proc/self/mem, which has nothing mapped at its start), left as it was.
TEST_F(EngineTest, WhatKeepsAria2FromStartingShowsTheBox) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    const char* replaced;    // the file of the aria2 folder that goes
    const char* linkTarget;  // what a link in its place names, if there is one
    int code;
  } cases[] = {
      {"no aria2c.exe", "aria2c.exe", nullptr, 2},
      {"aria2.conf unreadable", "aria2.conf", "/proc/self/mem", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enginetest::ProgramFolder folder;
    const std::string file = folder.Aria2Path() + c.replaced;
    fs::remove(file);
    if (c.linkTarget) fs::create_symlink(c.linkTarget, file);
    Fetchor engine;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.Initbg(folder.Aria2Folder().c_str(), folder.DownloadFolder().c_str()));
    std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find(StartFailureBox(c.code)), std::string::npos) << box;
    EXPECT_TRUE(folder.Aria2Processes().empty());
    std::error_code error;
    if (c.linkTarget) {
      EXPECT_EQ(fs::read_symlink(file, error), c.linkTarget);
    }
    EXPECT_FALSE(fs::exists(folder.Aria2Path() + "aria2.conf.new"));
  }
}

const uid_t kNobody = 65534;

// Puts a gate before the folder's aria2: started, it waits until the FIFO
// "gate" beside it has been opened and closed, then runs aria2 (under its
// own name).
void GateAria2(const enginetest::ProgramFolder& folder) {
  namespace fs = std::filesystem;
  const std::string binary = folder.Aria2Path();
  fs::create_directory(binary + "gated");
  fs::rename(binary + "aria2c.exe", binary + "gated/aria2c.exe");
  ASSERT_EQ(mkfifo((binary + "gate").c_str(), 0600), 0);
  std::ofstream(binary + "aria2c.exe") << "#!/bin/sh\nread -r _ < '" << binary << "gate'\nexec '"
                                       << binary << "gated/aria2c.exe' \"$@\"\n";
  fs::permissions(binary + "aria2c.exe", fs::perms::owner_all);
}

// The gate, opened once the gated aria2 waits at it (a FIFO opens for
// writing only while a reader has it open): aria2 has started then. -1 when
// it never does.
int OpenGate(const enginetest::ProgramFolder& folder) {
  const std::string gate = folder.Aria2Path() + "gate";
  auto end = std::chrono::steady_clock::now() + testsupport::kHangGuard;
  for (;;) {
    int fd = open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() >= end) return fd;
    std::this_thread::sleep_for(10ms);
  }
}

// Every request the engine makes, each failing in band as when nothing
// answers.
void MakeEveryRequest(Fetchor& engine, FetchorStatusQuery& query) {
  const char* gid = "2089b05ecca3d829";
  EXPECT_EQ(engine.downLoad("http://127.0.0.1:1/book.7z"), "error");
  EXPECT_EQ(engine.GetDLState(gid).gid, "error");
  EXPECT_EQ(QueryStatus(query, gid).gid, "error");
  EXPECT_TRUE(engine.GetActiveListDLState().empty());
  EXPECT_TRUE(engine.GetWaitingListDLState().empty());
  EXPECT_TRUE(engine.GetStoppedListDLState().empty());
  EXPECT_TRUE(engine.Pause(gid));
  EXPECT_TRUE(engine.UnPause(gid));
  EXPECT_TRUE(engine.reMove(gid));
  engine.destroy();
}

// The install's secret goes to the aria2 that the engine started and to
// nothing else. A socket that holds 127.0.0.1:10086 in its place (bound
// there or to every address, listening or only bound), another user's or
// one of this user's that is no child of the engine (an aria2 left by a
// crashed run, say), gets not one byte of a request. Held before the start,
// aria2 does not start; held once aria2 has started, before it listens,
// aria2 takes [::1] alone and the first request ends it; either way the
// engine shows its box with the code of a port in use, at once. Held once
// aria2 has ended, nothing more goes out, over kept connections neither.
TEST_F(EngineTest, NoRequestReachesAListenerThatAria2DidNotOpen) {
  enum class Taken { BeforeTheStart, WhileAria2Starts, AfterAria2Ended };
  using Holding = testsupport::RecordingListener::Holding;
  const struct {
    const char* name;
    uid_t user;
    const char* address;
    Taken when;
    Holding holding;
  } cases[] = {
      {"another user's, before the start", kNobody, "127.0.0.1", Taken::BeforeTheStart,
       Holding::kListens},
      {"this user's, before the start", getuid(), "127.0.0.1", Taken::BeforeTheStart,
       Holding::kListens},
      {"another user's on every IPv4 address", kNobody, "0.0.0.0", Taken::BeforeTheStart,
       Holding::kListens},
      {"another user's on every address", kNobody, "::", Taken::BeforeTheStart, Holding::kListens},
      {"another user's on every address, IPv4-mapped", kNobody, "::ffff:0.0.0.0",
       Taken::BeforeTheStart, Holding::kListens},
      {"another user's bound, not listening, before the start", kNobody, "127.0.0.1",
       Taken::BeforeTheStart, Holding::kBoundOnly},
      {"another user's, while aria2 starts", kNobody, "127.0.0.1", Taken::WhileAria2Starts,
       Holding::kListens},
      {"another user's bound, not listening, while aria2 starts", kNobody, "127.0.0.1",
       Taken::WhileAria2Starts, Holding::kBoundOnly},
      {"another user's, once aria2 has ended", kNobody, "127.0.0.1", Taken::AfterAria2Ended,
       Holding::kListens},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enginetest::ProgramFolder folder;
    Fetchor engine;
    FetchorStatusQuery query;
    std::unique_ptr<testsupport::RecordingListener> listener;
    auto takePort = [&] {
      listener = std::make_unique<testsupport::RecordingListener>(ClientPort, c.user, c.address,
                                                                  c.holding);
      return listener->listening();
    };
    if (c.when == Taken::WhileAria2Starts) GateAria2(folder);
    if (c.when == Taken::BeforeTheStart) {
      ASSERT_TRUE(takePort());
    }
    // The engine's box reaches standard error without a display.
    testing::internal::CaptureStderr();
    bool started = engine.Initbg(folder.Aria2Folder().c_str(), folder.DownloadFolder().c_str());
    switch (c.when) {
      case Taken::BeforeTheStart:
        EXPECT_FALSE(started);
        break;
      case Taken::WhileAria2Starts: {
        // The start does not wait for aria2, held at its gate.
        EXPECT_TRUE(started);
        int gate = OpenGate(folder);
        bool taken = gate >= 0 && takePort();
        if (gate >= 0) close(gate);
        ASSERT_GE(gate, 0) << "aria2 never started";
        ASSERT_TRUE(taken);
        break;
      }
      case Taken::AfterAria2Ended: {
        ASSERT_TRUE(started);
        ASSERT_TRUE(testsupport::WaitForListener(ClientPort, 20s));
        std::string gid = engine.downLoad(server_->Url("small.bin").c_str());
        ASSERT_EQ(gid.size(), 16u) << gid;
        ASSERT_EQ(QueryStatus(query, gid).gid, gid);  // the query's connection is kept
        folder.EndAria2Processes(0ms);
        ASSERT_TRUE(takePort());
        break;
      }
    }
    MakeEveryRequest(engine, query);
    std::string box = testing::internal::GetCapturedStderr();
    if (c.when == Taken::AfterAria2Ended) {
      EXPECT_EQ(box, "");
    } else {
      EXPECT_EQ(box, StartFailureBox(WSAEADDRINUSE));
      EXPECT_TRUE(folder.EndAria2Processes(30s)) << "aria2 runs on";
    }
    std::vector<std::string> sent = listener->Stop();
    if (c.holding == Holding::kListens) {
      EXPECT_FALSE(sent.empty()) << "the engine never tried the port";
    }
    for (const std::string& request : sent) EXPECT_EQ(request, "");
  }
}

// Schools name a proxy for every account, often with no_proxy=localhost,
// which does not cover 127.0.0.1. The engine's requests go to aria2
// directly all the same: a listener where the proxy would be gets nothing,
// and aria2 answers every call.
TEST_F(EngineTest, RequestsToAria2NeverGoThroughAProxy) {
  const int proxyPort = 3128;
  const std::string proxy = "http://127.0.0.1:" + std::to_string(proxyPort);
  const struct {
    const char* name;
    std::vector<std::pair<const char*, std::string>> set;
  } environments[] = {
      {"http_proxy", {{"http_proxy", proxy}}},
      {"ALL_PROXY", {{"ALL_PROXY", proxy}}},
      {"http_proxy with no_proxy=localhost",
       {{"http_proxy", proxy}, {"no_proxy", "localhost,.school.lan"}}},
  };
  for (const auto& environment : environments) {
    SCOPED_TRACE(environment.name);
    // aria2 takes the environment at its start: it fetches without the proxy.
    Start();
    testsupport::RecordingListener listener(proxyPort, kNobody);
    ASSERT_TRUE(listener.listening());
    std::string gid;
    {
      ScopedEnv env;
      for (const auto& [name, value] : environment.set) env.Set(name, value.c_str());
      gid = engine_.downLoad(slowServer_->Url("slow.bin").c_str());
      ASSERT_EQ(gid.size(), 16u) << gid;
      EXPECT_EQ(engine_.GetDLState(gid.c_str()).gid, gid);
      FetchorStatusQuery query;
      EXPECT_EQ(QueryStatus(query, gid).gid, gid);
      EXPECT_TRUE(engine_.Pause(gid.c_str()));
      EXPECT_EQ(WaitForStatus(gid, "paused").status, "paused");
      EXPECT_TRUE(Listed(engine_.GetWaitingListDLState(), gid));
      EXPECT_TRUE(engine_.UnPause(gid.c_str()));
      EXPECT_TRUE(Listed(engine_.GetActiveListDLState(), gid) ||
                  Listed(engine_.GetWaitingListDLState(), gid));
      EXPECT_TRUE(engine_.reMove(gid.c_str()));
      EXPECT_TRUE(Listed(engine_.GetStoppedListDLState(), gid));
      engine_.destroy();
    }
    EXPECT_TRUE(folder_.EndAria2Processes(30s)) << "aria2 did not take its shut-down";
    started_ = false;
    EXPECT_EQ(listener.Stop(), std::vector<std::string>{});
    ASSERT_TRUE(testsupport::WaitForNoListener(ClientPort, 60s)) << "port 10086 stays busy";
  }
}

}  // namespace
