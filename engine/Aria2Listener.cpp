#include "Aria2Listener.h"

#include <chrono>
#include <vector>

#include <windows.h>

#include "winapi/listeners.h"
#include "winapi/winsock.h"

namespace {

// aria2 reads its session and settings before it listens: on a busy
// machine that can take seconds.
constexpr auto kListenDeadline = std::chrono::seconds(20);
constexpr DWORD kListenPollMs = 10;

unsigned long long g_trusted = 0;
// The aria2 whose listener is awaited, kept open so that its process id
// names no other process meanwhile.
HANDLE g_awaited = nullptr;
int g_awaitedPort = 0;

WORD PortOf(int port) { return static_cast<WORD>(port); }

void ReleaseAwaited() {
  if (g_awaited) CloseHandle(g_awaited);
  g_awaited = nullptr;
}

// aria2 listens at 127.0.0.1 before [::1]: found listening on another
// address of the port while nothing listens at 127.0.0.1, it found that
// address held by a socket that does not listen. (The IPv4 table is read
// before the IPv6 one, so 127.0.0.1 is looked at once more.)
bool ListensElsewhereOnly(HANDLE aria2, int port,
                          const std::vector<unsigned long long>& elsewhere) {
  for (unsigned long long socket : elsewhere) {
    if (winapi::ProcessHoldsSocket(aria2, socket))
      return winapi::LoopbackListener(PortOf(port)) == 0;
  }
  return false;
}

// Polls until aria2 has settled where it listens.
DWORD WaitForListener(HANDLE aria2, int port) {
  const auto deadline = std::chrono::steady_clock::now() + kListenDeadline;
  std::vector<unsigned long long> elsewhere;
  for (;;) {
    // Once something listens there, aria2 has the port or never will.
    if (unsigned long long listener = winapi::LoopbackListener(PortOf(port), &elsewhere)) {
      if (!winapi::ProcessHoldsSocket(aria2, listener)) return WSAEADDRINUSE;
      g_trusted = listener;
      return ERROR_SUCCESS;
    }
    if (ListensElsewhereOnly(aria2, port, elsewhere)) return WSAEADDRINUSE;
    if (std::chrono::steady_clock::now() >= deadline) return ERROR_TIMEOUT;
    if (WaitForSingleObject(aria2, kListenPollMs) == WAIT_OBJECT_0) return ERROR_PROCESS_ABORTED;
  }
}

}  // namespace

bool LoopbackPortTaken(int port) {
  // Binding as aria2 binds tells what aria2 would find, and costs the start
  // far less than reading the socket tables.
  return !winapi::LoopbackAddressFree(PortOf(port));
}

void DistrustListener() {
  g_trusted = 0;
  ReleaseAwaited();
}

void AwaitListenerOf(HANDLE aria2, int port) {
  DistrustListener();
  g_awaited = aria2;
  g_awaitedPort = port;
}

bool ListenerAwaited() { return g_awaited != nullptr; }

DWORD TrustAwaitedListener() {
  if (!g_awaited) return ERROR_INVALID_HANDLE;
  DWORD result = WaitForListener(g_awaited, g_awaitedPort);
  if (result != ERROR_SUCCESS) TerminateProcess(g_awaited, 0);  // no aria2 on half its addresses
  ReleaseAwaited();
  return result;
}

bool ReachesTrustedListener(int port) {
  // The trusted socket listened there before the connection was made and
  // listens there still. A socket never moves to another address and its
  // id is never given again, and while it listens no other socket can take
  // the address (aria2 shares no port), so the connection reached it.
  return g_trusted != 0 && winapi::LoopbackListener(PortOf(port)) == g_trusted;
}
