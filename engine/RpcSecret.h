// aria2's RPC secret. The program folder ships aria2.conf without one: each
// install makes its own at its engine's first start and keeps it in
// aria2.conf, readable by the owner only, where aria2 reads it. It never goes
// on a command line, which every local program can read.
#pragma once

#include <string>

#include "winapi/types.h"

// The value of the last "rpc-secret=" line of the aria2 configuration file
// at `confPath` (either path form); empty when the file or the line is missing.
std::string ReadRpcSecret(const std::u16string& confPath);

// The secret of the aria2 configuration file at `confPath`. A file without
// one gets a fresh random secret, the file being rewritten whole with its
// other lines kept and made readable by its owner only; a file whose secret
// others could read or write gets a fresh one the same way, in place of
// every secret line it had. ERROR_SUCCESS, or
// the error that kept the file from being read whole or rewritten (`secret`
// is then empty, and the file as it was).
DWORD InstallRpcSecret(const std::u16string& confPath, std::string& secret);
