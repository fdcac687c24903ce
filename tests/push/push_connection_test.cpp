// The push connection against a scripted push service and the demo server's
// push service, with a test window as the main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DemoServer.h"
#include "HttpClient.h"
#include "PushConnection.h"
#include "ServerEndpoint.h"
#include "PushTestServer.h"
#include "TestWindow.h"

namespace {

// The sign-in window counts as closed when it receives WM_CLOSE.
constexpr UINT kSignInClosed = WM_CLOSE;

// The text is 53 fixed bytes plus both fields, then NUL padding up to 256 bytes. For "42" and
// "teacher" that is 62 bytes of text and 194 NULs.
std::string ExpectedBlock(const std::string& userId, const std::string& name) {
  std::string text = "{\"command\":\"login\",\"msg\":{\"userId\":\"" + userId + "\",\"name\":\"" +
                     name + "\"}}_$$\n";
  text.resize(256, '\0');
  return text;
}

int ClosedPort() {
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(probe);
  return ntohs(address.sin_port);
}

// Pumps messages for a while: used only to see that nothing more arrives.
void PumpFor(int milliseconds) {
  // The predicate holds only once the deadline passes, so this just keeps messages flowing for the
  // given time.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  test::PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

class PushConnectionTest : public ::testing::Test {
 protected:
  // Starts Winsock once for the whole suite, before ClosedPort's socket calls.
  static void SetUpTestSuite() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }

  void SetUp() override {
    // Only the three push reports are logged and answered; every other message returns nullopt and
    // is handled as usual. onReport runs while the report is still being handled.
    owner = test::MakeWindow([this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_PUSH_CONNECT_FAILED && message != WM_PUSH_GAVE_UP &&
          message != WM_FORCED_LOGOUT)
        return std::nullopt;
      log.push_back(message);
      if (onReport) onReport(message);
      return 0;
    });
  }

  void TearDown() override {
    // The client goes away before the window it reports to.
    client.reset();
    DestroyWindow(owner);
  }

  void StartClient(int port, const std::u16string& userId = u"42",
                   const std::u16string& userName = u"teacher", const char* host = "127.0.0.1") {
    // The user fields are filled before Start, so the login block carries them.
    client = std::make_unique<SocketClient>(owner);
    SetUserField(client->userRecord.userId, userId.c_str());
    SetUserField(client->userRecord.userName, userName.c_str());
    client->Start(host, port);
  }

  size_t Count(UINT message) const { return std::count(log.begin(), log.end(), message); }

  // Sends the sign-out command until the client reports it: a command that
  // arrives glued to bytes sent before it is not one the client can read.
  bool ProbeWithLogout(PushTestServer& server) {
    // Each attempt waits up to 200 ms, so the probe gives up after about 10 seconds.
    size_t before = Count(WM_FORCED_LOGOUT);
    for (int attempt = 0; attempt < 50; ++attempt) {
      server.Send("{\"command\":\"logout\"}");
      auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      test::PumpUntil([&] {
        return Count(WM_FORCED_LOGOUT) > before || std::chrono::steady_clock::now() >= limit;
      });
      if (Count(WM_FORCED_LOGOUT) > before) return true;
    }
    return false;
  }

  HWND owner = nullptr;
  std::vector<UINT> log;
  std::function<void(UINT)> onReport;
  std::unique_ptr<SocketClient> client;
};

TEST_F(PushConnectionTest, UnreachableServiceGivesUpAfterFiveFailedConnects) {
  struct Case {
    const char* host;
    int port;
  };
  // One case is a refused local port, the other a host under .invalid, which never resolves. Both
  // must end with five connect failures and then one give-up.
  for (const Case& c : {Case{"127.0.0.1", ClosedPort()}, Case{"push.invalid", kPushServicePort}}) {
    SCOPED_TRACE(c.host);
    log.clear();
    StartClient(c.port, u"42", u"teacher", c.host);
    ASSERT_TRUE(test::PumpUntil([&] { return Count(WM_PUSH_GAVE_UP) > 0; }));
    EXPECT_EQ(log, (std::vector<UINT>{WM_PUSH_CONNECT_FAILED, WM_PUSH_CONNECT_FAILED,
                                      WM_PUSH_CONNECT_FAILED, WM_PUSH_CONNECT_FAILED,
                                      WM_PUSH_CONNECT_FAILED, WM_PUSH_GAVE_UP}));
    // After giving up, the client has cleared its run event.
    EXPECT_EQ(g_pushRunEvent, nullptr);
    client.reset();
  }
}

TEST_F(PushConnectionTest, LoginBlockCarriesTheUserUnescapedInTheAnsiCodePage) {
  struct Case {
    std::u16string userId, userName;
    std::string expectedId, expectedName;
  };
  // The expected strings are the bytes of the ANSI code page. The last case checks that long
  // fields stay inside the 256-byte block with a NUL at its end.
  const Case cases[] = {
      {u"42", u"teacher", "42", "teacher"},
      {u"7", u"王 老师", "7", "\xCD\xF5 \xC0\xCF\xCA\xA6"},  // GBK
      {u"9", u"a\"b", "9", "a\"b"},                       // not escaped
      {std::u16string(100, u'1'), std::u16string(100, u'n'), std::string(100, '1'),
       std::string(100, 'n')},  // 53 + 200 bytes and the NUL fill 254 of 256
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedName);
    PushTestServer server;
    StartClient(server.port(), c.userId, c.userName);
    ASSERT_TRUE(test::PumpUntil([&] { return server.LoginCount() == 1; }));
    EXPECT_EQ(server.Logins()[0], ExpectedBlock(c.expectedId, c.expectedName));
    // Connected state is set by the time the server holds the login.
    EXPECT_TRUE(g_pushConnected);
    client.reset();
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(PushConnectionTest, ServiceClosingEachConnectionIsReconnectedWithoutEverGivingUp) {
  PushTestServer server;
  // Every login is answered by closing the connection. Seven logins show the client goes on past
  // the five-failure limit, and an empty log shows that a close after a good login is never
  // reported as a failed connect.
  server.SetCloseAfterLogin(true);
  StartClient(server.port());
  ASSERT_TRUE(test::PumpUntil([&] { return server.LoginCount() >= 7; }));
  for (const std::string& block : server.Logins()) EXPECT_EQ(block, ExpectedBlock("42", "teacher"));
  EXPECT_TRUE(log.empty());
}

TEST_F(PushConnectionTest, LostConnectionToAStoppedServiceGivesUpAfterFourFailures) {
  PushTestServer server;
  StartClient(server.port());
  ASSERT_TRUE(test::PumpUntil([&] { return server.LoginCount() == 1; }));
  // Ending a live connection counts as the first of the five failures, so only four connect
  // failures are reported.
  server.Stop();
  ASSERT_TRUE(test::PumpUntil([&] { return Count(WM_PUSH_GAVE_UP) > 0; }));
  EXPECT_EQ(log, (std::vector<UINT>{WM_PUSH_CONNECT_FAILED, WM_PUSH_CONNECT_FAILED,
                                    WM_PUSH_CONNECT_FAILED, WM_PUSH_CONNECT_FAILED,
                                    WM_PUSH_GAVE_UP}));
  EXPECT_EQ(g_pushRunEvent, nullptr);
}

// What a service may send: only a JSON object whose first "command" member
// (key in any case) is exactly "logout" signs the user out; nothing crashes
// the client, and the connection goes on listening.
TEST_F(PushConnectionTest, ServerTextsOnlyExactLogoutCommandsSignOut) {
  struct Case {
    const char* name;
    std::string text;
    bool signsOut;
  };
  // A logout command padded to a megabyte must not sign out.
  std::string megabyte = "{\"command\":\"logout\",\"pad\":\"" + std::string(1 << 20, 'x') + "\"}";
  std::string garbage;
  // A fixed stream of bytes covering every value from 0 to 255.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  // The service writes in the ANSI code page (936), where 錦, 誠, 運, 謀 and 禱
  // end in a "\" byte: a name holding one must not hide the command after it.
  auto named = [](const std::string& name, const char* command) {
    // The name appears both nested and at top level before "command", so a stray "\" byte in it
    // would hide the command in either place.
    return "{\"msg\":{\"name\":\"" + name + "\"},\"name\":\"" + name + "\",\"command\":\"" +
           command + "\"}";
  };
  const Case cases[] = {
      {"plain", "{\"command\":\"logout\"}", true},
      {"key in upper case", "{\"COMMAND\":\"logout\"}", true},
      {"value capitalised", "{\"command\":\"Logout\"}", false},
      {"other command", "{\"command\":\"notice\",\"msg\":{}}", false},
      {"first of two texts", "{\"command\":\"logout\"}{\"command\":\"x\"}", true},
      {"second of two texts", "{\"command\":\"x\"}{\"command\":\"logout\"}", false},
      {"first member named command wins", "{\"a\":1,\"command\":\"logout\",\"Command\":\"x\"}",
       true},
      {"not an object", "[\"command\",\"logout\"]", false},
      {"value not a string", "{\"command\":[\"logout\"]}", false},
      {"escaped NUL and more after the value", "{\"command\":\"logout\\u0000tail\"}", false},
      {"escaped NUL ending the value", "{\"command\":\"logout\\u0000\"}", false},
      {"escaped NUL inside the key", "{\"command\\u0000x\":\"logout\"}", false},
      {"partial", "{\"command\":\"log", false},
      {"binary garbage", garbage, false},
      {"exactly one buffer without NUL", std::string(1024, '{'), false},
      {"1 MB message", megabyte, false},
      {"name 錦", named("\xE5\x5C", "logout"), true},
      {"name 誠運", named("\xD5\x5C\xDF\x5C", "logout"), true},
      {"name 謀禱", named("\xD6\x5C\xB6\x5C", "logout"), true},
      {"name 王錦老师", named("\xCD\xF5\xE5\x5C\xC0\xCF\xCA\xA6", "logout"), true},
      {"name 錦 before escaped \\ and \"", named("\xE5\x5C\\\\\\\"", "logout"), true},
      {"name escaped 錦誠", named("\\u9326\\u8AA0", "logout"), true},
      {"name an escaped lone surrogate", named("\\ud800", "logout"), true},
      {"name 錦, other command", named("\xE5\x5C", "notice"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    PushTestServer server;
    StartClient(server.port());
    ASSERT_TRUE(test::PumpUntil([&] { return server.LoginCount() == 1; }));
    // The text goes out as its own send, before any probe.
    server.Send(c.text);
    if (c.signsOut) {
      ASSERT_TRUE(test::PumpUntil([&] { return Count(WM_FORCED_LOGOUT) == 1; }));
    }
    // Still listening, and the text itself signed out only when it should.
    ASSERT_TRUE(ProbeWithLogout(server));
    EXPECT_EQ(Count(WM_FORCED_LOGOUT), c.signsOut ? 2u : 1u);
    // One login means the text never made the client reconnect.
    EXPECT_EQ(server.LoginCount(), 1u);
    EXPECT_EQ(Count(WM_PUSH_CONNECT_FAILED), 0u);
    client.reset();
  }
}

TEST_F(PushConnectionTest, ConnectionClosedMidMessageIsOpenedAgain) {
  PushTestServer server;
  StartClient(server.port());
  ASSERT_TRUE(test::PumpUntil([&] { return server.LoginCount() == 1; }));
  // The connection is cut in the middle of a command, and the client must log in again.
  server.Send("{\"command\":\"lo");
  server.CloseNewest();
  ASSERT_TRUE(test::PumpUntil([&] { return server.LoginCount() == 2; }));
  // The tail of the cut text arriving on the new connection is no command.
  server.Send("gout\"}");
  ASSERT_TRUE(ProbeWithLogout(server));
  EXPECT_EQ(log, std::vector<UINT>{WM_FORCED_LOGOUT});
}

TEST_F(PushConnectionTest, StopEndsABlockedReceiveAndTheNextSignInConnectsAgain) {
  PushTestServer server;
  StartClient(server.port());
  ASSERT_TRUE(test::PumpUntil([&] { return server.LoginCount() == 1; }));
  // Resetting the client stops it while it waits in a receive. Its globals are cleared at once,
  // and the server then sees the close come from the client's side.
  client.reset();
  EXPECT_EQ(g_pushRunEvent, nullptr);
  EXPECT_EQ(g_pushSocket, INVALID_SOCKET);
  ASSERT_TRUE(test::PumpUntil([&] { return server.ClosedByClientCount() == 1; }));

  // A new client with other user fields must log in again and send its own block.
  StartClient(server.port(), u"43", u"li");
  ASSERT_TRUE(test::PumpUntil([&] { return server.LoginCount() == 2; }));
  EXPECT_EQ(server.Logins()[1], ExpectedBlock("43", "li"));
  ASSERT_TRUE(ProbeWithLogout(server));
  EXPECT_EQ(log, std::vector<UINT>{WM_FORCED_LOGOUT});
}

// The main window may stop the connection while handling one of its
// reports (a box, then closing); the thread must not report again.
TEST_F(PushConnectionTest, StopInsideAReportEndsTheReports) {
  // The report handler destroys the client. A single report after a full second shows the thread
  // ended without reporting again.
  onReport = [this](UINT) { client.reset(); };
  StartClient(ClosedPort());
  ASSERT_TRUE(test::PumpUntil([&] { return !log.empty(); }));
  PumpFor(1000);  // longer than the thread's next retry and wait
  EXPECT_EQ(log, std::vector<UINT>{WM_PUSH_CONNECT_FAILED});
}

TEST_F(PushConnectionTest, DemoServiceSignsTheUserOutAfterClosingTheSignInWindow) {
  DemoServer demo;
  std::vector<UINT> order;
  // A visible popup window stands in for the sign-in window and records only its WM_CLOSE.
  HWND signIn = test::MakeWindow(
      [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kSignInClosed) order.push_back(message);
        return message == kSignInClosed ? std::optional<LRESULT>(0) : std::nullopt;
      },
      WS_POPUP | WS_VISIBLE, nullptr, u"pSignIn");
  onReport = [&](UINT message) { order.push_back(message); };

  StartClient(demo.pushPort(), u"1001", u"teacher");
  std::string reply;
  // The demo server waits up to 20 seconds for one push login, and the request itself waits up to
  // 30.
  ASSERT_EQ(HttpGet(demo.Base() + "/admin/wait-push-login?count=1&timeout=20", reply, 30), 0);
  EXPECT_NE(reply.find("true"), std::string::npos) << reply;
  reply.clear();
  ASSERT_EQ(HttpGet(demo.Base() + "/admin/push-sessions", reply, 5), 0);
  // The demo server must hold a session naming this user.
  EXPECT_NE(reply.find("{\"userId\":\"1001\",\"name\":\"teacher\"}"), std::string::npos) << reply;

  reply.clear();
  // The sign-out by name must close the sign-in window before the client reports the forced
  // logout.
  ASSERT_EQ(HttpPost(demo.Base() + "/admin/logout?user=teacher", "", reply, 5), 0);
  ASSERT_TRUE(test::PumpUntil([&] { return Count(WM_FORCED_LOGOUT) == 1; }));
  EXPECT_EQ(order, (std::vector<UINT>{kSignInClosed, WM_FORCED_LOGOUT}));
  DestroyWindow(signIn);

  // The connection stays open for the next command.
  reply.clear();
  // A second sign-out, this time by user id, shows the same connection still open.
  ASSERT_EQ(HttpPost(demo.Base() + "/admin/logout?user=1001", "", reply, 5), 0);
  ASSERT_TRUE(test::PumpUntil([&] { return Count(WM_FORCED_LOGOUT) == 2; }));
  EXPECT_EQ(Count(WM_PUSH_CONNECT_FAILED), 0u);
}

}  // namespace
