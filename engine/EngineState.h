// The engine's process-global state, shared by every Fetchor object.
#pragma once

#include <map>
#include <string>

#include "Fetchor.h"

// Downloads the engine tracks by key. No operation adds entries; reMoveAll
// works on whatever the table holds.
std::map<std::string, DLState>& DownloadTable();

// "token:<secret>" when aria2's configuration sets an RPC secret, else empty.
// Set by Initbg from the aria2.conf of the folder it starts aria2 from.
std::string& RpcToken();
