// aria2's RPC secret, kept in its configuration file only (never on a
// command line), so that other local programs cannot drive aria2.
#pragma once

#include <string>

// The value of the last "rpc-secret=" line of the aria2 configuration file
// at `confPath` (POSIX form); empty when the file or the line is missing.
std::string ReadRpcSecret(const std::string& confPath);
