// The one listener that the engine's requests go to: the socket on which
// the aria2 that Initbg started was seen listening at 127.0.0.1 on the RPC
// port. Requests carry the install's secret, so a program that holds the
// port in aria2's place (another user's, or an aria2 left by an earlier run)
// must get none of them.
#pragma once

#include "winapi/types.h"

// Whether something holds 127.0.0.1:port already, listening or only bound,
// where a new aria2 could then not listen.
bool LoopbackPortTaken(int port);

// Trusts no listener and awaits none: a new aria2 is about to start, or
// none could.
void DistrustListener();

// Takes over the handle of `aria2`, just started, whose listener at
// 127.0.0.1:port the first request that needs it waits for: the start does
// not wait while aria2 reads its session and settings.
void AwaitListenerOf(HANDLE aria2, int port);

// Whether a listener is awaited that TrustAwaitedListener has not settled.
bool ListenerAwaited();

// Waits until the awaited aria2 listens at 127.0.0.1 and trusts that socket
// from then on; otherwise ends aria2. Either way nothing is awaited
// afterwards. ERROR_SUCCESS; WSAEADDRINUSE when another process listens
// there, or aria2 listens on its other addresses only; ERROR_PROCESS_ABORTED
// when aria2 ends first; ERROR_TIMEOUT when it does not listen in time.
DWORD TrustAwaitedListener();

// Whether a connection to 127.0.0.1:port made before this call reached
// the trusted listener; false when none is trusted.
bool ReachesTrustedListener(int port);
