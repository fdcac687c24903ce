/*
 * Exercises the Winsock layer over loopback. The first test runs a full cycle between a client and
 * a server thread: connect, send, echo and reset, then a refused connect after the listener
 * closes. The second test blocks a receive on one thread and must see closing the socket on
 * another thread end it. ThreadState reads the kernel's scheduler state, so the socket is closed
 * only once the receiver really sleeps in recv.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <windows.h>

namespace {

TEST(WinsockTest, ConnectSendAndReceiveOnLoopback) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));

  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(listener, INVALID_SOCKET);
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  // Port 0 lets the system choose a free port, and getsockname below writes the chosen one back
  // into address so that connect can reach it.
  address.sin_port = htons(0);
  ASSERT_EQ(bind(listener, reinterpret_cast<SOCKADDR*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<SOCKADDR*>(&address), &length);
  ASSERT_EQ(listen(listener, 1), 0);

  std::thread server([listener] {
    SOCKET peer = accept(listener, nullptr, nullptr);
    char block[256];
    size_t got = 0;
    // Loops because TCP may deliver the 256 bytes in several pieces, and stops early on close or
    // error.
    while (got < sizeof block) {
      ssize_t n = recv(peer, block + got, sizeof block - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Echoes only up to the first zero byte, so the reply is the 19 bytes of the JSON text and not
    // the whole 256-byte block.
    send(peer, block, std::strlen(block), 0);
    closesocket(peer);
  });

  SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<SOCKADDR*>(&address), sizeof address), 0);
  char block[256] = "{\"command\":\"login\"}";
  // The whole array is sent, trailing zeros included, so the server's loop receives exactly 256
  // bytes and ends.
  EXPECT_EQ(send(client, block, sizeof block, 0), 256);
  char reply[1024] = {};
  EXPECT_GT(recv(client, reply, sizeof reply, 0), 0);
  EXPECT_STREQ(reply, "{\"command\":\"login\"}");
  server.join();
  // The peer has gone: sending fails with an error instead of ending the process.
  while (send(client, block, sizeof block, 0) != SOCKET_ERROR) {
  }
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  EXPECT_EQ(closesocket(client), 0);

  // Nobody listens on the closed listener's port any more.
  closesocket(listener);
  SOCKET refused = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(refused, reinterpret_cast<SOCKADDR*>(&address), sizeof address), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  closesocket(refused);
  EXPECT_EQ(WSACleanup(), 0);
  // Once cleaned up, a fresh start asking for version 1.1 must be refused with WSAVERNOTSUPPORTED.
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), WSAVERNOTSUPPORTED);
}

// The scheduler state of a thread of this process ('S' while it blocks).
char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The last ')' is searched because the thread name inside the parentheses may itself contain ')'
  // or spaces. The state letter sits two characters after it, past one space. An unreadable file
  // or a short line gives '?'.
  size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

TEST(WinsockTest, ClosingASocketEndsAReceiveBlockedOnAnotherThread) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  ASSERT_EQ(bind(listener, reinterpret_cast<SOCKADDR*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<SOCKADDR*>(&address), &length);
  ASSERT_EQ(listen(listener, 1), 0);
  SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<SOCKADDR*>(&address), sizeof address), 0);
  SOCKET peer = accept(listener, nullptr, nullptr);

  std::promise<pid_t> receiver;
  std::future<pid_t> receiverId = receiver.get_future();
  // The receiver reports its kernel thread id before it blocks, so the main thread can watch that
  // thread's state.
  std::future<ssize_t> received = std::async(std::launch::async, [&] {
    receiver.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
    char buffer[1024];
    return recv(client, buffer, sizeof buffer, 0);
  });
  // The wait for state 'S' below makes closesocket run while recv already sleeps, not before recv
  // has started.
  pid_t tid = receiverId.get();
  while (ThreadState(tid) != 'S') std::this_thread::yield();

  EXPECT_EQ(closesocket(client), 0);
  // The five-second bound turns a recv that never returns into a failure instead of a hung test
  // run.
  ASSERT_EQ(received.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "recv still blocked after closesocket";
  // Accepts either 0 or SOCKET_ERROR as the way the interrupted receive ends.
  EXPECT_LE(received.get(), 0);
  closesocket(peer);
  closesocket(listener);
  EXPECT_EQ(WSACleanup(), 0);
}

}  // namespace
