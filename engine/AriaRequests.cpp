/*
 * Builds the texts the engine sends to aria2: the endpoint address, the add request as fixed text,
 * other calls through the jsonrpc serialiser, and the status query packed into a GET address.
 */
#include "AriaRequests.h"

#include "base64encoder.h"

namespace aria2rpc {

std::string EndpointAddress(int port) {
  return std::string("http://") + kLoopbackAddress + ":" + std::to_string(port) + "/jsonrpc";
}

std::string AddUriBody(const std::string& uri, const std::string& token) {
  std::string uris = "[" + jsonrpc::JsonText(uri) + "]";
  // With token "token:s" and uri "u" the params become ["token:s",["u"]]; without a token they are
  // [["u"]].
  std::string params = token.empty() ? "[" + uris + "]" : "[" + jsonrpc::JsonText(token) + "," + uris + "]";
  return "{\"jsonrpc\":\"2.0\", \"id\" : 1,\"method\" : \"aria2.addUri\", \"params\" : " + params +
         "}";
}

std::string CallBody(const std::string& method, const std::string& token,
                     const jsonrpc::Json& params) {
  jsonrpc::Json all = jsonrpc::Json::array();
  if (!token.empty()) all.push_back(token);
  // The token goes first so that aria2 finds it before the method's own parameters.
  for (const auto& param : params) all.push_back(param);
  // No parameters at all: the request carries no "params" member.
  jsonrpc::Parameter parameter = all.empty() ? jsonrpc::Parameter() : jsonrpc::Parameter(all);
  return jsonrpc::Request(1, method, parameter).dump();
}

// The GID becomes a one-element array, so gid "2089" gives the params [token,"2089"].
std::string GidCallBody(const std::string& method, const std::string& token, const char* gid) {
  return CallBody(method, token, jsonrpc::Json::array({std::string(gid)}));
}

std::string StatusQueryAddress(const std::string& endpoint, const std::string& token,
                               const char* gid) {
  // The GID goes as it stands; the token comes from a hand-editable file.
  std::string params = "[";
  if (!token.empty()) params += jsonrpc::JsonText(token) + ",";
  params += "\"" + std::string(gid) + "\"]";
  std::string base64 =
      base64_encode(reinterpret_cast<const unsigned char*>(params.data()),
                    static_cast<unsigned int>(params.size()));
  // base64 can hold '+', '/' and '=', which are percent-encoded so that the query keeps its
  // meaning.
  return endpoint + "?method=aria2.tellStatus&id=1&params=" + UrlEncode(base64);
}

}  // namespace aria2rpc
