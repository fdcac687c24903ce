// Who listens on the loopback address: the TCP socket that takes
// connections to 127.0.0.1 on a port (in this network namespace), whether
// a server could bind that address, and whether a process holds a socket. A
// socket is named by the kernel's id of it (its inode number), unique while
// the socket exists.
#pragma once

#include <vector>

#include "winapi/types.h"

namespace winapi {

// The id of the socket that takes connections to 127.0.0.1:port: one bound
// to that address, else one bound to every address (IPv4, or IPv6 taking
// IPv4 as well); 0 when none listens. When none does, `elsewhere` (if
// given) holds the sockets that listen on the port at other addresses.
unsigned long long LoopbackListener(WORD port,
                                    std::vector<unsigned long long>* elsewhere = nullptr);

// Whether a server that reuses addresses (as aria2 does) could bind
// 127.0.0.1:port now: false while any socket holds an address that takes
// it, listening or only bound, which /proc/net does not show.
bool LoopbackAddressFree(WORD port);

// Whether the process (a handle from CreateProcessW or OpenProcess) has the
// socket open. False once the process has ended.
bool ProcessHoldsSocket(HANDLE process, unsigned long long socketId);

}  // namespace winapi
