/*
 * These tests drive ServerEndpoint's server calls against a local test HTTP server that records
 * every request, and against a demo courseware server shared by one suite. Each test builds an
 * endpoint from a server's base URL, makes a call, then checks both the returned text and the
 * recorded request line. Query values are compared after decoding, the way the server sees them,
 * so the tests check encoding without fixing exact escape spellings. A refused port covers calls
 * that get no answer.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>

#include "DemoServer.h"
#include "HangGuard.h"
#include "HttpClient.h"
#include "ServerEndpoint.h"
#include "TestHttpServer.h"
#include "base64encoder.h"

namespace {

using DuiLib::CDuiString;

// The status defaults to 200; the notice cases pass 500 to send an HTML error page with a failing
// status.
CannedReply Reply(const std::string& body, int status = 200) {
  return {TestHttpServer::Response(status, body)};
}

ServerEndpoint EndpointOf(const TestHttpServer& server) {
  return ServerEndpoint(server.Url(""), "127.0.0.1");
}

// The value of one query key as the server decodes it: percent escapes and
// "+" for a blank.
std::string QueryValue(const std::string& requestLine, const std::string& key) {
  // The value ends at the next "&" or at the blank before " HTTP/1.1". For "POST
  // /x?password=%2B%26 HTTP/1.1" and key "password", start lands after "=", end at the blank, and
  // "%2B%26" decodes to "+&". "<missing>" marks an absent key so it never equals a real value.
  size_t start = requestLine.find(key + "=");
  if (start == std::string::npos) return "<missing>";
  start += key.size() + 1;
  size_t end = requestLine.find_first_of("& ", start);
  return UrlDecode(requestLine.substr(start, end - start));
}

TEST(ServerEndpoint, BuildSettingsAndUrlBuilders) {
  // A default-built endpoint takes its base URL, push host and port 8888 from the build's test
  // settings.
  ServerEndpoint built;
  EXPECT_EQ(built.baseUrl, VELQUIN_TEST_SERVER_BASE);
  EXPECT_EQ(built.baseUrlW, winapi::FromUtf8(VELQUIN_TEST_SERVER_BASE));
  EXPECT_EQ(built.socketHost, VELQUIN_TEST_PUSH_HOST);
  EXPECT_EQ(built.socketPort, 8888);

  ServerEndpoint server("http://host:81", "10.0.0.1");
  EXPECT_EQ(server.BookPackageRequestUrl(u"by07"),
            "http://host:81/prepare/tarskmanager!getUpdateUrl.action?bookName=by07");
  EXPECT_EQ(server.SelectSchoolPageUrl(u"1001"),
            "http://host:81/prepare/tarskmanager!selectSchool.action?userId=1001");
  EXPECT_EQ(server.MakeServerUrl(kRegisterPagePath),
            "http://host:81/prepare/tarskmanager!register.action");
  EXPECT_EQ(server.MakeServerUrl(kForgetPasswordPagePath),
            "http://host:81/quizlore/teacher/user!forgetPwdPage.action?flag=1");
  // The auto-login page URL stays UTF-16 and is not escaped, so "&x" stays part of courseInfo.
  EXPECT_EQ(server.AutoLoginPageUrl(u"1001", u"课 1&x"),
            u"http://host:81/prepare/bind!gotoAutoLogin.action?userId=1001&courseInfo=课 1&x");
  // The package request is narrowed on the Chinese code page, unencoded.
  EXPECT_EQ(ServerEndpoint("http://h", "").BookPackageRequestUrl(u"语文"),
            std::string("http://h/prepare/tarskmanager!getUpdateUrl.action?bookName=") +
                "\xD3\xEF\xCE\xC4");
}

TEST(Login, NameReachesTheServerInUtf8AndPasswordInTheAnsiCodePage) {
  TestHttpServer server([](const RecordedRequest&) { return Reply("{\"success\":true}"); });
  CDuiString reply = EndpointOf(server).Login(u"王 老师", u"密+&码 x", u"hm");
  EXPECT_EQ(reply, u"{\"success\":true}");

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& line = requests[0].requestLine;
  // The whole sign-in goes in the query of a POST with an empty body. The name is UTF-8 with "+"
  // for its blank. The password is narrowed on code page 936 before escaping, and its "+" and "&"
  // become %2B%26 so they cannot split the query.
  EXPECT_EQ(line.rfind("POST /prepare/tarskmanager!login.action?userName=", 0), 0u) << line;
  EXPECT_NE(line.find("userName=%E7%8E%8B+%E8%80%81%E5%B8%88&"), std::string::npos) << line;
  EXPECT_NE(line.find("%2B%26"), std::string::npos) << line;
  EXPECT_NE(line.find("&subject=hm "), std::string::npos) << line;
  EXPECT_EQ(QueryValue(line, "userName"), winapi::ToUtf8(u"王 老师"));
  EXPECT_EQ(QueryValue(line, "password"), winapi::Narrow(u"密+&码 x", 936));
  EXPECT_EQ(requests[0].body, "");
}

TEST(Login, NoAnswerGivesTheEmptyText) {
  // Every call to a port that refuses connections yields the empty text, and CanWeUpdate yields
  // false rather than failing.
  RefusingPort refusing;
  ServerEndpoint down("http://127.0.0.1:" + std::to_string(refusing.port()), "127.0.0.1");
  EXPECT_EQ(down.Login(u"teacher", u"x", u"by"), u"");
  EXPECT_EQ(down.QueryClientUpdate(u"1.0.0"), u"");
  EXPECT_FALSE(down.CanWeUpdate());
  EXPECT_EQ(down.GetNotice(u"1001"), u"");
}

TEST(CanWeUpdate, TrueOnlyForLowerCaseTrueAnywhere) {
  struct Case {
    const char* reply;
    bool expected;
  } cases[] = {{"true", true}, {"{\"canUpdate\":true}", true}, {"TRUE", false},
               {"True", false}, {"", false},                    {"false", false}};
  for (const Case& c : cases) {
    TestHttpServer server([&c](const RecordedRequest&) { return Reply(c.reply); });
    EXPECT_EQ(EndpointOf(server).CanWeUpdate(), c.expected) << c.reply;
    EXPECT_EQ(server.Requests().at(0).requestLine, "GET /prepare/bind!canWeUpdate.action HTTP/1.1");
  }
}

TEST(GetNotice, HtmlErrorPagesBecomeTheEmptyText) {
  struct Case {
    std::string reply;
    int status;
    std::u16string expected;
  } cases[] = {
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\"><html>500</html>", 500, u""},
      {"null", 200, u"null"},
      {"{\"title\":\"通知\"}", 200, u"{\"title\":\"通知\"}"},
  };
  for (const Case& c : cases) {
    TestHttpServer server([&c](const RecordedRequest&) { return Reply(c.reply, c.status); });
    EXPECT_EQ(EndpointOf(server).GetNotice(u"1001"), c.expected) << c.reply;
    EXPECT_EQ(server.Requests().at(0).requestLine,
              "GET /prepare/tarskmanager!getNotice.action?userId=1001 HTTP/1.1");
  }
}

TEST(QueryClientUpdate, PostsTheVersion) {
  TestHttpServer server([](const RecordedRequest&) { return Reply("null"); });
  EXPECT_EQ(EndpointOf(server).QueryClientUpdate(u"1.0.0"), u"null");
  EXPECT_EQ(server.Requests().at(0).requestLine,
            "POST /prepare/tarskmanager!getClientUpdate.action?clientVer=1.0.0 HTTP/1.1");
}

// The calls against the demo courseware server, started once for the suite.
class DemoServerCalls : public ::testing::Test {
 protected:
  // One demo server serves every test of the suite. It is deleted and the pointer is reset after
  // the last test, so Endpoint must not run outside the suite.
  static void SetUpTestSuite() { demo_ = new DemoServer(); }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  static ServerEndpoint Endpoint() { return ServerEndpoint(demo_->Base(), "127.0.0.1"); }
  static DemoServer* demo_;
};
DemoServer* DemoServerCalls::demo_ = nullptr;

TEST_F(DemoServerCalls, SignInWithChineseNameAndSpecialPassword) {
  CDuiString reply = Endpoint().Login(u"王 老师", u"a+b&c 1", u"by");
  EXPECT_GE(reply.Find(u"\"success\":true"), 0) << winapi::ToUtf8(reply.str());
  EXPECT_GE(reply.Find(u"\"name\":\"王 老师\""), 0);

  EXPECT_GE(Endpoint().Login(u"王 老师", u"a+b&c", u"by").Find(u"密码错误"), 0);
  EXPECT_GE(Endpoint().Login(u"nobody", u"x", u"by").Find(u"用户不存在"), 0);
}

TEST_F(DemoServerCalls, UpdateQueriesProbeAndNotice) {
  EXPECT_EQ(Endpoint().QueryClientUpdate(u"1.0.0"), u"null");
  CDuiString offer = Endpoint().QueryClientUpdate(u"0.9.0");
  EXPECT_GE(offer.Find(u"\"version\":\"1.0.0\""), 0);
  EXPECT_TRUE(Endpoint().CanWeUpdate());
  // The probe address is host and port without a scheme; 0 means the server answered.
  std::string probe = "127.0.0.1:" + std::to_string(demo_->httpPort());
  EXPECT_EQ(CheckNetworkAt(probe.c_str()), 0);
  EXPECT_EQ(Endpoint().GetNotice(u"no-such-user"), u"null");
  EXPECT_GE(Endpoint().GetNotice(u"1001").Find(u"\"title\":\"开学通知\""), 0);
}

TEST_F(DemoServerCalls, BookPackageAddressAndPackage) {
  std::string reply;
  ASSERT_EQ(HttpGet(Endpoint().BookPackageRequestUrl(u"by03"), reply, kBookPackageTimeoutSeconds), 0);
  // The package-address reply ends in a newline, so the package URL below is that reply with its
  // last character dropped.
  std::string expected = demo_->Base() + "/packages/by03.7z\n";
  ASSERT_EQ(reply, expected);

  std::string none;
  HttpGet(Endpoint().BookPackageRequestUrl(u"by12"), none, kBookPackageTimeoutSeconds);
  EXPECT_EQ(none, "null\n");

  // The server records the book's package on its first request and answers
  // once the recording is done: the reply is the event waited for.
  std::string package;
  // The hang guard's seconds become the integer timeout HttpGet takes, which bounds the wait while
  // the server records the package.
  const int guard = std::chrono::seconds(testsupport::kHangGuard).count();
  ASSERT_EQ(HttpGet(expected.substr(0, expected.size() - 1), package, guard), 0);
  // The first six bytes are the 7z archive signature, so a real package came back rather than an
  // error text.
  EXPECT_EQ(package.substr(0, 6), std::string("7z\xBC\xAF\x27\x1C", 6));
}

}  // namespace
