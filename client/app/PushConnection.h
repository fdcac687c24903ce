// The push connection: while a teacher is signed in, one TCP connection to
// the server's push service. It identifies the user with a 256-byte login
// block and then only listens; a "logout" command from the server signs the
// user out. The connection runs on a detached thread of its own and reports
// to the main window with sent messages.
#pragma once

#include <windows.h>

#include "ClientMessages.h"
#include "UserRecord.h"

constexpr int kPushLoginBlockSize = 256;
constexpr int kPushReceiveSize = 1024;

// One push connection per sign-in; the main window owns it. The thread sends
// the owner WM_PUSH_CONNECT_FAILED after each failed connect,
// WM_PUSH_GAVE_UP when five connects in a row have failed, and
// WM_FORCED_LOGOUT when the server sends "logout". Deleting the object stops
// the connection: the thread reports nothing more, and the deletion returns
// once the thread has ended (it ends at its next wait).
// WinSock must be started in the process (WSAStartup) before Start and stay
// started while a connection runs.
class SocketClient {
 public:
  explicit SocketClient(HWND ownerWindow);
  ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  // Starts the connection to host (a dotted IPv4 address) and port on a new,
  // detached thread. userRecord must hold the signed-in user by then. The
  // previous connection, if any, must have been stopped.
  void Start(const char* host, int port);

  HWND ownerWindow;
  // The signed-in user; only its userId and userName are sent.
  UserRecord userRecord;
};

// The push connection's process-wide state: at most one connection runs.
extern HANDLE g_pushRunEvent;  // signalled while the connection may run; none when stopped
extern SOCKET g_pushSocket;    // the connection's socket, INVALID_SOCKET when none
extern bool g_pushConnected;   // connected and the login block sent
extern char g_pushLoginBlock[kPushLoginBlockSize];
