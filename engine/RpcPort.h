// The engine build's aria2 RPC port: 10086 in the client's engine, 10087 in
// the updater's (FETCHOR_RPC_PORT, set by the build). aria2 takes it from
// the aria2.conf of its folder.
#pragma once

#ifndef FETCHOR_RPC_PORT
#error "FETCHOR_RPC_PORT names the engine build's aria2 RPC port"
#endif

constexpr int RpcPort = FETCHOR_RPC_PORT;
