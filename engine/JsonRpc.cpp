#include "JsonRpc.h"

namespace jsonrpc {

Json Request::to_json() const {
  Json request = {{"jsonrpc", "2.0"}, {"id", id_.to_json()}, {"method", method_}};
  if (!params_.is_null()) request["params"] = params_.to_json();
  return request;
}

std::string Request::dump() const {
  return to_json().dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonText(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace jsonrpc
