/*
 * Exercises the HTTP helpers against TestHttpServer, which records each raw request and replies
 * with canned bytes, and against RefusingPort for a host that turns connections away. The cases
 * pin down the exact headers of a post, the body size limit, error pages passed through as
 * replies, and libcurl's result codes for timeouts and refusals. They also check download bounds
 * against hostile addresses and servers, and use from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <windows.h>

#include "Files.h"
#include "HttpClient.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

using testsupport::TempFolder;

namespace {

using testsupport::ReadWholeFile;

// An HTML body with quotes and a doctype, used to show that error pages reach the caller byte for
// byte.
const char kErrorPage[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"><html><body>Not here</body></html>";

CannedReply Reply(int status, const std::string& body, const std::string& type = "text/plain") {
  return {TestHttpServer::Response(status, body, type)};
}

// The ! and the query of the target must appear unchanged in the request line.
TEST(HttpPost, SendsEmptyBodyWithExactlyTheThreeJsonHeaders) {
  TestHttpServer server([](const RecordedRequest&) { return Reply(200, "{\"ok\":1}"); });
  std::string reply;
  ASSERT_EQ(HttpPost(server.Url("/a!b.action?x=1"), "", reply, 2), 0);
  EXPECT_EQ(reply, "{\"ok\":1}");

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& request = requests[0];
  EXPECT_EQ(request.requestLine, "POST /a!b.action?x=1 HTTP/1.1");
  EXPECT_EQ(request.body, "");
  // Only the headers the helper itself adds are collected; libcurl's own headers, such as Host,
  // are ignored. Both spellings of the content type prefix are matched, so a duplicate would show
  // up in the list.
  std::vector<std::string> ours;
  for (const std::string& line : request.headerLines) {
    if (line.rfind("content-type", 0) == 0 || line.rfind("Content-Type", 0) == 0 ||
        line.rfind("Accept", 0) == 0 || line.rfind("charset", 0) == 0) {
      ours.push_back(line);
    }
    if (line.rfind("Content-Length", 0) == 0) {
      EXPECT_EQ(line, "Content-Length: 0");
    }
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"content-type:application/json",
                                            "Accept:application/json", "charset:utf-8"}));
}

TEST(HttpPost, BodyUpToTheBufferIsSentAndALongerOneIsRefused) {
  TestHttpServer server([](const RecordedRequest&) { return Reply(200, "ok"); });
  // A body one byte shorter than kPostBodyBufferSize is the longest one sent. A body of exactly
  // that size is refused with no request, so the server's count stays at one.
  std::string fits(kPostBodyBufferSize - 1, 'a');
  std::string reply;
  ASSERT_EQ(HttpPost(server.Url("/"), fits, reply, 2), 0);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].body, fits);

  std::string tooLong(kPostBodyBufferSize, 'b');
  std::string refusedReply;
  EXPECT_EQ(HttpPost(server.Url("/"), tooLong, refusedReply, 2), kPostBodyTooLong);
  EXPECT_EQ(refusedReply, "");
  EXPECT_EQ(server.Requests().size(), 1u) << "a refused body must not be sent";
}

TEST(HttpHelpers, ErrorPagesAreRepliesAndTheReplyIsAppendedTo) {
  for (int status : {404, 500}) {
    TestHttpServer server([status](const RecordedRequest&) {
      return Reply(status, kErrorPage, "text/html");
    });
    std::string getReply = "kept:";
    // The reply is appended to what the string already held, so "kept:" stays in front of the
    // page.
    EXPECT_EQ(HttpGet(server.Url("/missing"), getReply, 2), 0) << status;
    EXPECT_EQ(getReply, std::string("kept:") + kErrorPage);
    std::string postReply;
    EXPECT_EQ(HttpPost(server.Url("/missing"), "", postReply, 2), 0) << status;
    EXPECT_EQ(postReply, kErrorPage);
  }
}

TEST(HttpHelpers, ATimeOutGives28AndKeepsWhatArrived) {
  TestHttpServer server([](const RecordedRequest&) {
    // The reply announces 1000 bytes, sends 7 and holds the connection open, so the client waits
    // until its limit. 28 is libcurl's timeout code, and the seven bytes that did arrive stay in
    // the reply.
    return CannedReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial", true};
  });
  std::string getReply;
  EXPECT_EQ(HttpGet(server.Url("/slow"), getReply, 1), 28);
  EXPECT_EQ(getReply, "partial");
  std::string postReply;
  EXPECT_EQ(HttpPost(server.Url("/slow"), "", postReply, 1), 28);
  EXPECT_EQ(postReply, "partial");
}

TEST(HttpHelpers, AHugeReplyArrivesWhole) {
  // Ten MiB is far more than one read delivers, so the reply has to be assembled from many chunks.
  const std::string huge(10 * 1024 * 1024, 'x');
  TestHttpServer server([&huge](const RecordedRequest&) { return Reply(200, huge); });
  std::string reply;
  ASSERT_EQ(HttpGet(server.Url("/huge"), reply, 10), 0);
  EXPECT_EQ(reply.size(), huge.size());
}

TEST(HttpHelpers, NoServerGivesLibcurlsConnectionError) {
  RefusingPort refusing;
  std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/";
  std::string reply;
  // 7 is libcurl's could-not-connect code, and both helpers return it unchanged.
  EXPECT_EQ(HttpGet(url, reply, 2), 7);
  EXPECT_EQ(HttpPost(url, "", reply, 2), 7);
  EXPECT_EQ(reply, "");
}

// Uses the steady clock, which never goes back, so a change to the wall clock cannot distort the
// bounds.
double SecondsOf(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(CheckNetwork, AnyAnswerIsOnlineWhateverItsStatus) {
  TestHttpServer server([](const RecordedRequest&) { return Reply(404, kErrorPage); });
  std::string address = "127.0.0.1:" + std::to_string(server.port());
  // A 404 still means a server answered, so the result is 0; the request line shows that the check
  // fetches the root with GET.
  EXPECT_EQ(CheckNetworkAt(address.c_str()), 0);
  EXPECT_EQ(server.Requests().at(0).requestLine, "GET / HTTP/1.1");
}

// The check gives up after one second. The upper bounds only tell a one-second
// limit from none (libcurl's own is minutes), so a loaded machine cannot fail them.
TEST(CheckNetwork, OfflineIsKnownWithinAboutOneSecond) {
  constexpr double kFarBeyondOneSecond = 20;
  RefusingPort refusing;
  std::string refused = "127.0.0.1:" + std::to_string(refusing.port());
  int result = -1;
  double seconds = SecondsOf([&] { result = CheckNetworkAt(refused.c_str()); });
  EXPECT_NE(result, 0);
  EXPECT_LT(seconds, kFarBeyondOneSecond);

  // A host that takes the connection but never answers.
  TestHttpServer silent([](const RecordedRequest&) { return CannedReply{"", true}; });
  std::string address = "127.0.0.1:" + std::to_string(silent.port());
  seconds = SecondsOf([&] { result = CheckNetworkAt(address.c_str()); });
  EXPECT_EQ(result, 28);
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, kFarBeyondOneSecond);
}

TEST(HttpDownloadToFile, WritesTheBodyEvenOfAnErrorPage) {
  TempFolder folder;
  TestHttpServer server([](const RecordedRequest& request) {
    if (request.requestLine.find("/picture") != std::string::npos)
      return Reply(200, std::string("\x89PNG\0data", 9), "image/png");
    return Reply(404, kErrorPage, "text/html");
  });
  std::string picture = winapi::ToAnsi(folder.windows(u"school.jpg"));
  ASSERT_EQ(HttpDownloadToFile(server.Url("/picture").c_str(), picture.c_str()), 0);
  EXPECT_EQ(ReadWholeFile(folder.posix() + "/school.jpg"), std::string("\x89PNG\0data", 9));

  std::string page = winapi::ToAnsi(folder.windows(u"missing.jpg"));
  // A 404 still returns 0 and its page lands in the file, so the result alone does not tell an
  // error page from a picture.
  ASSERT_EQ(HttpDownloadToFile(server.Url("/missing").c_str(), page.c_str()), 0);
  EXPECT_EQ(ReadWholeFile(folder.posix() + "/missing.jpg"), kErrorPage);
}

TEST(HttpDownloadToFile, AMissingFolderOrAFailedTransferGivesMinusOne) {
  TempFolder folder;
  TestHttpServer server([](const RecordedRequest&) { return Reply(200, "data"); });
  std::string intoMissing = winapi::ToAnsi(folder.windows(u"no-such-folder\\school.jpg"));
  // The missing folder is not created, and no request reaches the server.
  EXPECT_EQ(HttpDownloadToFile(server.Url("/").c_str(), intoMissing.c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(folder.posix() + "/no-such-folder"));
  EXPECT_TRUE(server.Requests().empty()) << "nothing is fetched when the file cannot be made";

  RefusingPort refusing;
  std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/";
  std::string path = winapi::ToAnsi(folder.windows(u"school.jpg"));
  EXPECT_EQ(HttpDownloadToFile(url.c_str(), path.c_str()), -1);
}

// The picture's address comes from the server: a hostile one must neither
// hang the caller, fill the disk nor reach anything but the web.
TEST(HttpDownloadToFile, HostileAddressesAndServersFailWithinTheBounds) {
  TempFolder folder;
  std::ofstream(folder.posix() + "/secret.txt") << "LOCAL SECRET";
  // The cases show 1000 bytes passing and 1001 failing, whether the length is announced or not.
  const DownloadBounds tight = {2, 1, 20, 1000};
  const std::string headersOnly = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
  const std::string unannounced = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(200000, 'x');
  const std::string redirect =
      "HTTP/1.1 302 Found\r\nLocation: file://" + folder.posix() +
      "/secret.txt\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved";
  // The redirect's own body is what gets written, never the local secret. Direct file addresses,
  // in either case, and another scheme fail. Stalled servers fail but keep the bytes that did
  // arrive.
  struct Case {
    const char* name;
    CannedReply reply;   // what the server sends
    std::string target;  // the address, "" for the server's
    int result;
    std::string written;  // what the file holds afterwards
  } cases[] = {
      {"never answers", {"", true}, "", -1, ""},
      {"stalls after the headers", {headersOnly + "abc", true}, "", -1, "abc"},
      {"announces too much", Reply(200, std::string(1001, 'x')), "", -1, ""},
      {"sends too much unannounced", {unannounced}, "", -1, ""},
      {"redirects to a local file", {redirect}, "", 0, "moved"},
      {"a local file", {}, "file://" + folder.posix() + "/secret.txt", -1, ""},
      {"a local file in capitals", {}, "FILE://" + folder.posix() + "/secret.txt", -1, ""},
      {"another scheme", {}, "dict://127.0.0.1:1/x", -1, ""},
      {"exactly the cap", Reply(200, std::string(1000, 'y')), "", 0, std::string(1000, 'y')},
  };
  for (const Case& c : cases) {
    TestHttpServer server([&](const RecordedRequest&) { return c.reply; });
    std::string url = c.target.empty() ? server.Url("/school.png") : c.target;
    std::string path = winapi::ToAnsi(folder.windows(u"school.png"));
    EXPECT_EQ(HttpDownloadToFile(url.c_str(), path.c_str(), tight), c.result) << c.name;
    std::string written = ReadWholeFile(folder.posix() + "/school.png");
    // Where nothing particular is expected, the file may hold a partial body or nothing, but never
    // the secret and never more than the cap.
    if (c.written.empty()) {
      EXPECT_EQ(written.find("LOCAL SECRET"), std::string::npos) << c.name;
      EXPECT_LE(written.size(), 1000u) << c.name;
    } else {
      EXPECT_EQ(written, c.written) << c.name;
    }
  }
}

// The client makes requests from several threads; libcurl's global state
// must stay in force while any of them is in a transfer.
TEST(HttpHelpers, RequestsFromSeveralThreadsAtOnceAllSucceed) {
  TempFolder folder;
  TestHttpServer server([](const RecordedRequest&) { return Reply(200, "data"); });
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Four threads each run ten rounds of four requests, so the server should record 4 × 10 × 4 =
  // 160 requests.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread downloads to its own file, copy0 to copy3, so the writes never share a file.
      std::string path = winapi::ToAnsi(folder.windows(u"copy" + std::u16string(1, u'0' + t)));
      for (int i = 0; i < 10; ++i) {
        std::string reply;
        if (HttpPost(server.Url("/post"), "{}", reply, 5) != 0 || reply != "data") ++failures;
        if (HttpGet(server.Url("/get"), reply, 5) != 0) ++failures;
        if (HttpDownloadToFile(server.Url("/file").c_str(), path.c_str()) != 0) ++failures;
        // Here CheckNetworkAt gets a full URL rather than host:port, and it still has to succeed.
        if (CheckNetworkAt(server.Url("/probe").c_str()) != 0) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(server.Requests().size(), 160u);
}

TEST(TextConversions, Utf8AndAnsiRoundTrips) {
  EXPECT_EQ(Utf8ToWide(""), u"");
  EXPECT_EQ(Utf8ToWide("\xE7\x8E\x8B \xE8\x80\x81\xE5\xB8\x88"), u"王 老师");
  // ToAnsi narrows the text to the ANSI code page, so this checks that AnsiToUtf8 reverses it for
  // both Chinese and ASCII text.
  EXPECT_EQ(AnsiToUtf8(winapi::ToAnsi(u"王 老师 ab")), "\xE7\x8E\x8B \xE8\x80\x81\xE5\xB8\x88 ab");
  EXPECT_EQ(AnsiToUtf8(""), "");
  // Texts end at their first NUL; bytes that are no UTF-8 become U+FFFD.
  EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(Utf8ToWide("a\xFF"), u"a\uFFFD");
  // A character the ANSI code page cannot hold was lost when the text was
  // narrowed; what reaches the conversion is the replacement.
  EXPECT_EQ(AnsiToUtf8(winapi::ToAnsi(u"한")), "?");
}

}  // namespace
