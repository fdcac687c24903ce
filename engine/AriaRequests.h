// The texts of the requests the engine sends to aria2's JSON-RPC endpoint.
// When aria2 is protected by a secret, `token` is "token:<secret>" and goes
// first in every request's parameters; an empty token adds nothing.
#pragma once

#include <string>

#include "JsonRpc.h"

namespace aria2rpc {

// The address aria2 listens at for the engine.
constexpr const char* kLoopbackAddress = "127.0.0.1";

// "http://127.0.0.1:<port>/jsonrpc"
std::string EndpointAddress(int port);

// The add request, written as fixed text around the uri (its members and
// blanks are not those of the serialiser).
std::string AddUriBody(const std::string& uri, const std::string& token);

// A request with id 1 whose parameters are the token, if any, followed by
// `params` (a JSON array).
std::string CallBody(const std::string& method, const std::string& token,
                     const jsonrpc::Json& params = jsonrpc::Json::array());

// A request whose one parameter (after the token) is a GID.
std::string GidCallBody(const std::string& method, const std::string& token, const char* gid);

// The status query in GET form: the parameters ["<token>","<gid>"] (the token
// written as a JSON text, the GID as it stands) in base64, then percent-encoded.
std::string StatusQueryAddress(const std::string& endpoint, const std::string& token,
                               const char* gid);

}  // namespace aria2rpc
