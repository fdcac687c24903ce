// The engine's HTTP transport against a local file server.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ConnectionGuard.h"
#include "Files.h"
#include "LocalFileServer.h"
#include "OneConnectionServer.h"
#include "PendingGet.h"
#include "RpcTransport.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

namespace {

using testsupport::ReadWholeFile;

using testsupport::LocalFileServer;
using testsupport::TempFolder;

const char* Refused = "http://127.0.0.1:1/nothing";  // nothing listens on port 1

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WritePatternFile(files_.posix() + "/data.bin", 100000);
    ASSERT_TRUE(server_.running());
  }
  TempFolder files_{"vq-transport-"};
  LocalFileServer server_{files_.posix()};
};

TEST_F(TransportTest, RepliesAreAppendedAndFailuresLeaveThemAlone) {
  std::string reply = "kept:";
  EXPECT_EQ(RpcGet(server_.Url("data.bin").c_str(), &reply, 100), CURLE_OK);
  EXPECT_EQ(reply, "kept:" + ReadWholeFile(files_.posix() + "/data.bin"));

  reply.clear();
  EXPECT_EQ(RpcPost(Refused, "{}", &reply, 100), CURLE_COULDNT_CONNECT);
  EXPECT_EQ(RpcGet(Refused, &reply, 100), CURLE_COULDNT_CONNECT);
  EXPECT_EQ(reply, "");
  EXPECT_EQ(RpcGet(server_.Url("data.bin").c_str(), &reply, 100), CURLE_OK);
  EXPECT_EQ(reply.size(), 100000u);
}

// The progress poll asks aria2 a hundred times a second: the requests of a
// thread go over one kept connection (the server takes no second one).
TEST(TransportConnectionTest, RequestsOfAThreadShareOneConnection) {
  testsupport::OneConnectionServer server("{\"result\":\"ok\"}");
  ASSERT_TRUE(server.running());
  for (int i = 0; i < 3; ++i) {
    std::string get, post;
    EXPECT_EQ(RpcGet(server.Url("/jsonrpc?i=" + std::to_string(i)).c_str(), &get, 100), CURLE_OK);
    EXPECT_EQ(RpcPost(server.Url("/jsonrpc").c_str(), "{\"id\":1}", &post, 100), CURLE_OK);
    EXPECT_EQ(get, "{\"result\":\"ok\"}");
    EXPECT_EQ(post, get);
  }
  EXPECT_EQ(server.requests(), 6);
}

// Moves a GET on, as the poll does, until it has ended (or a minute passes).
bool WaitFinished(PendingGet& get, std::string* reply) {
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
    if (get.Finished(reply)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool g_connectionAllowed = true;
int g_checks = 0;  // of new connections
bool ConnectionAllowed(const char*, int, bool newConnection) {
  if (!newConnection) return true;
  ++g_checks;
  return g_connectionAllowed;
}

// A request goes out over a new connection only once that passes its
// check, and over a kept one without its check again: a connection stays
// with the peer it reached. A refused connection sends nothing and is ended, so
// no later request goes over it either.
TEST(TransportConnectionTest, ARequestGoesOutOnlyOverAConnectionThatPassedItsCheck) {
  testsupport::OneConnectionServer checked("{\"result\":\"ok\"}");
  testsupport::OneConnectionServer refused("{\"result\":\"ok\"}");
  ASSERT_TRUE(checked.running() && refused.running());
  g_connectionAllowed = true;
  g_checks = 0;
  for (int i = 0; i < 3; ++i) {
    std::string reply;
    EXPECT_EQ(RpcPost(checked.Url("/jsonrpc").c_str(), "{}", &reply, 100, ConnectionAllowed),
              CURLE_OK);
    EXPECT_EQ(reply, "{\"result\":\"ok\"}");
  }
  EXPECT_EQ(g_checks, 1);
  g_connectionAllowed = false;
  std::string reply;
  EXPECT_EQ(RpcGet(checked.Url("/jsonrpc").c_str(), &reply, 100, ConnectionAllowed), CURLE_OK);
  EXPECT_EQ(g_checks, 1);
  EXPECT_EQ(checked.requests(), 4);

  reply.clear();
  EXPECT_EQ(RpcPost(refused.Url("/jsonrpc").c_str(), "{}", &reply, 100, ConnectionAllowed),
            CURLE_ABORTED_BY_CALLBACK);
  EXPECT_EQ(g_checks, 2);
  // The server takes no second connection: this request could only reach it
  // over the refused one.
  g_connectionAllowed = true;
  EXPECT_NE(RpcPost(refused.Url("/jsonrpc").c_str(), "{}", &reply, 1, ConnectionAllowed),
            CURLE_OK);
  EXPECT_EQ(reply, "");
  EXPECT_EQ(refused.requests(), 0);

  // The poll's GET is held to its check the same way.
  testsupport::OneConnectionServer polled("{\"result\":\"ok\"}");
  ASSERT_TRUE(polled.running());
  g_connectionAllowed = false;
  PendingGet get(ConnectionAllowed);
  ASSERT_TRUE(get.Start(polled.Url("/jsonrpc?poll"), 100));
  reply = "stale";
  ASSERT_TRUE(WaitFinished(get, &reply));
  EXPECT_EQ(reply, "");
  EXPECT_EQ(polled.requests(), 0);
}

// The environment's proxy settings as schools set them; each would take a
// request to 127.0.0.1 to the proxy, and the secret with it.
const char* const kProxyVariables[] = {"http_proxy", "ALL_PROXY", "all_proxy", "no_proxy",
                                       "NO_PROXY"};
const struct {
  const char* name;
  std::vector<std::pair<const char*, const char*>> set;
} kProxyEnvironments[] = {
    {"http_proxy", {{"http_proxy", "PROXY"}}},
    {"ALL_PROXY", {{"ALL_PROXY", "PROXY"}}},
    {"http_proxy with no_proxy=localhost",
     {{"http_proxy", "PROXY"}, {"no_proxy", "localhost,.school.lan"}}},
};

std::string g_checkedPeer;
int g_allowedPort = 0;
bool RecordPeer(const char* address, int port, bool) {
  g_checkedPeer = std::string(address) + ":" + std::to_string(port);
  return true;
}

// The engine's requests go straight to their address whatever proxy the
// environment names, and the check sees the peer they reached.
TEST(TransportConnectionTest, RequestsNeverGoThroughAProxyTheEnvironmentNames) {
  for (const auto& environment : kProxyEnvironments) {
    SCOPED_TRACE(environment.name);
    testsupport::OneConnectionServer proxy("{\"result\":\"proxied\"}");
    testsupport::OneConnectionServer aria2("{\"result\":\"ok\"}");
    ASSERT_TRUE(proxy.running() && aria2.running());
    ScopedEnv env;
    for (const char* name : kProxyVariables) env.Set(name, nullptr);
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.port());
    for (const auto& [name, value] : environment.set)
      env.Set(name, std::string(value) == "PROXY" ? proxyAddress.c_str() : value);
    const std::string direct = "127.0.0.1:" + std::to_string(aria2.port());

    // New threads: new handles and new connections.
    std::thread([&] {
      std::string reply;
      g_checkedPeer.clear();
      EXPECT_EQ(RpcPost(aria2.Url("/jsonrpc").c_str(), "{}", &reply, 100, RecordPeer), CURLE_OK);
      EXPECT_EQ(reply, "{\"result\":\"ok\"}");
      EXPECT_EQ(g_checkedPeer, direct);
      reply.clear();
      EXPECT_EQ(RpcGet(aria2.Url("/jsonrpc?get").c_str(), &reply, 100), CURLE_OK);
      EXPECT_EQ(reply, "{\"result\":\"ok\"}");
    }).join();
    testsupport::OneConnectionServer polled("{\"result\":\"ok\"}");
    ASSERT_TRUE(polled.running());
    PendingGet get(RecordPeer);
    g_checkedPeer.clear();
    ASSERT_TRUE(get.Start(polled.Url("/jsonrpc?poll"), 100));
    std::string reply;
    ASSERT_TRUE(WaitFinished(get, &reply));
    EXPECT_EQ(reply, "{\"result\":\"ok\"}");
    EXPECT_EQ(g_checkedPeer, "127.0.0.1:" + std::to_string(polled.port()));
    EXPECT_EQ(proxy.requests(), 0);
  }
}

bool OnlyToPort(const char* address, int port, bool) {
  return std::string(address) == "127.0.0.1" && port == g_allowedPort;
}

// Should any option route a guarded request another way, the check sees
// the peer it would reach and stops it there: the proxy gets nothing.
TEST(TransportConnectionTest, TheCheckStopsARequestThatWouldReachAnotherPeer) {
  testsupport::OneConnectionServer proxy("{\"result\":\"proxied\"}");
  testsupport::OneConnectionServer aria2("{\"result\":\"ok\"}");
  ASSERT_TRUE(proxy.running() && aria2.running());
  g_allowedPort = aria2.port();
  ASSERT_TRUE(CurlReady());
  ConnectionGuard guard;
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  guard.Guard(curl, OnlyToPort);
  std::string reply;
  curl_easy_setopt(curl, CURLOPT_URL, aria2.Url("/jsonrpc").c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY,
                   ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToStringCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  EXPECT_EQ(curl_easy_perform(curl), CURLE_ABORTED_BY_CALLBACK);
  curl_easy_cleanup(curl);
  EXPECT_EQ(reply, "");
  EXPECT_EQ(proxy.requests(), 0);
  EXPECT_EQ(aria2.requests(), 0);
}

// The poll's GET that never waits keeps its handle from one GET to the
// next: one held past its time-out ends without a reply, and the handle
// then serves a refused GET and whole ones alike, each with its own reply.
TEST(PendingGetTest, AHeldGetTimesOutAndTheKeptHandleServesTheNextOnes) {
  testsupport::OneConnectionServer held("{\"result\":\"late\"}", 0, /*held=*/true);
  ASSERT_TRUE(held.running());
  PendingGet get;
  auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(get.Start(held.Url("/jsonrpc?held"), 1));
  EXPECT_FALSE(get.Start(held.Url("/jsonrpc?other"), 1));  // one GET at a time
  std::string reply = "stale";
  ASSERT_TRUE(WaitFinished(get, &reply)) << "the held GET never timed out";
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(900));
  EXPECT_EQ(reply, "");

  ASSERT_TRUE(get.Start(Refused, 100));
  reply = "stale";
  ASSERT_TRUE(WaitFinished(get, &reply));
  EXPECT_EQ(reply, "");

  testsupport::OneConnectionServer server("{\"result\":\"ok\"}");
  ASSERT_TRUE(server.running());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(get.Start(server.Url("/jsonrpc?same"), 100));
    reply = "stale";
    ASSERT_TRUE(WaitFinished(get, &reply));
    EXPECT_EQ(reply, "{\"result\":\"ok\"}");
  }
  EXPECT_EQ(server.requests(), 3);  // over the one connection the server takes
}

// The client will make requests from several threads; libcurl's global state
// must stay in force while any of them is in a transfer.
TEST_F(TransportTest, RequestsFromSeveralThreadsAtOnceAllSucceed) {
  const std::string url = server_.Url("data.bin");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        std::string reply;
        if (RpcGet(url.c_str(), &reply, 100) != CURLE_OK || reply.size() != 100000u) ++failures;
        if (RpcPost(url.c_str(), "{}", &reply, 100) != CURLE_OK) ++failures;
        std::string copy = files_.posix() + "/copy" + std::to_string(t) + ".bin";
        if (DownloadToFile(url.c_str(), copy.c_str()) != 0) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

TEST_F(TransportTest, DownloadToFileWritesTheResourceByteForByte) {
  std::string target = files_.posix() + "/copy.bin";
  EXPECT_EQ(DownloadToFile(server_.Url("data.bin").c_str(), target.c_str()), 0);
  EXPECT_EQ(ReadWholeFile(target), ReadWholeFile(files_.posix() + "/data.bin"));

  testing::internal::CaptureStderr();
  EXPECT_EQ(DownloadToFile(Refused, target.c_str()), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("curl_easy_perform() failed: "),
            std::string::npos);
  EXPECT_EQ(DownloadToFile(server_.Url("data.bin").c_str(), (files_.posix() + "/no/dir/x").c_str()), -1);
}

TEST_F(TransportTest, UploadFileReportsTransferFailures) {
  std::string reply;
  // The file server answers uploads with an error page; the transfer itself succeeds.
  EXPECT_EQ(UploadFile(server_.Url("upload").c_str(), (files_.posix() + "/data.bin").c_str(), &reply), 0);
  EXPECT_NE(reply.find("501"), std::string::npos);
  EXPECT_NE(UploadFile(Refused, (files_.posix() + "/data.bin").c_str(), &reply), 0);
  EXPECT_NE(UploadFile(server_.Url("upload").c_str(), (files_.posix() + "/missing").c_str(), &reply), 0);
}

}  // namespace
