// Who listens on the loopback address: the TCP socket that takes
// connections to 127.0.0.1 on a port (in this network namespace), whether
// a server could bind that address, and which sockets a process holds. A
// socket is named by the kernel's id of it (its inode number), unique while
// the socket exists.
#pragma once

#include "winapi/types.h"

namespace winapi {

// The id of the socket that takes connections to 127.0.0.1:port: one bound
// to that address, else one bound to every address (IPv4, or IPv6 taking
// IPv4 as well); 0 when none listens.
unsigned long long LoopbackListener(WORD port);

// Whether a server that reuses addresses (as aria2 does) could bind
// 127.0.0.1:port now: false while any socket holds an address that takes
// it, listening or only bound, which /proc/net does not show.
bool LoopbackAddressFree(WORD port);

// Whether the process (a handle from CreateProcessW or OpenProcess) has the
// socket open. False once the process has ended.
bool ProcessHoldsSocket(HANDLE process, unsigned long long socketId);

// Whether the process listens on the port at any address. False once the
// process has ended.
bool ProcessListensOn(HANDLE process, WORD port);

}  // namespace winapi
