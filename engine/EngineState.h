// The engine's process-global state, shared by every Fetchor object.
#pragma once

#include <map>
#include <string>

#include "Fetchor.h"

// Downloads the engine tracks by key. No operation adds entries; reMoveAll
// works on whatever the table holds.
std::map<std::string, DLState>& DownloadTable();

// "token:<secret>" with the install's RPC secret, set by Initbg from the
// aria2.conf of the folder it starts aria2 from; empty before.
std::string& RpcToken();
