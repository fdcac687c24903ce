// The one listener that the engine's requests go to: the socket on which
// the aria2 that Initbg started was seen listening at 127.0.0.1 on the RPC
// port. Requests carry the install's secret, so a program that holds the
// port in aria2's place (another user's, or an aria2 left by an earlier run)
// must get none of them.
#pragma once

#include "winapi/types.h"

// Whether something listens at 127.0.0.1:port already, where a new aria2
// could then not listen.
bool LoopbackPortTaken(int port);

// Trusts no listener: a new aria2 is about to start, or none could.
void DistrustListener();

// Waits until `aria2`, just started, listens at 127.0.0.1:port and trusts
// that socket from then on. ERROR_SUCCESS; WSAEADDRINUSE when another
// process listens there; ERROR_PROCESS_ABORTED when aria2 ends first;
// ERROR_TIMEOUT when it does not listen in time.
DWORD TrustListenerOf(HANDLE aria2, int port);

// Whether a connection to 127.0.0.1:port made before this call reached
// the trusted listener; false when none is trusted.
bool ReachesTrustedListener(int port);
