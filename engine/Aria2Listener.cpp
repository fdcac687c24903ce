#include "Aria2Listener.h"

#include <chrono>

#include <windows.h>

#include "winapi/listeners.h"
#include "winapi/winsock.h"

namespace {

// aria2 reads its session and settings before it listens: on a busy
// machine that can take seconds.
constexpr auto kListenDeadline = std::chrono::seconds(20);
constexpr DWORD kListenPollMs = 10;

unsigned long long g_trusted = 0;

WORD PortOf(int port) { return static_cast<WORD>(port); }

}  // namespace

bool LoopbackPortTaken(int port) { return winapi::LoopbackListener(PortOf(port)) != 0; }

void DistrustListener() { g_trusted = 0; }

DWORD TrustListenerOf(HANDLE aria2, int port) {
  DistrustListener();
  const auto deadline = std::chrono::steady_clock::now() + kListenDeadline;
  for (;;) {
    // Once something listens there, aria2 has the port or never will.
    if (unsigned long long listener = winapi::LoopbackListener(PortOf(port))) {
      if (!winapi::ProcessHoldsSocket(aria2, listener)) return WSAEADDRINUSE;
      g_trusted = listener;
      return ERROR_SUCCESS;
    }
    if (std::chrono::steady_clock::now() >= deadline) return ERROR_TIMEOUT;
    if (WaitForSingleObject(aria2, kListenPollMs) == WAIT_OBJECT_0) return ERROR_PROCESS_ABORTED;
  }
}

bool ReachesTrustedListener(int port) {
  // The trusted socket listened there before the connection was made and
  // listens there still. A socket never moves to another address and its
  // id is never given again, and while it listens no other socket can take
  // the address (aria2 shares no port), so the connection reached it.
  return g_trusted != 0 && winapi::LoopbackListener(PortOf(port)) == g_trusted;
}
