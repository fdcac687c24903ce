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
  // Written by hand rather than by the serialiser: every byte that needs no
  // escape goes out as it is, so aria2 gets a uri that is not UTF-8 unchanged.
  static const char hexDigits[] = "0123456789abcdef";
  std::string written = "\"";
  for (unsigned char byte : text) {
    switch (byte) {
      case '"': written += "\\\""; break;
      case '\\': written += "\\\\"; break;
      case '\b': written += "\\b"; break;
      case '\f': written += "\\f"; break;
      case '\n': written += "\\n"; break;
      case '\r': written += "\\r"; break;
      case '\t': written += "\\t"; break;
      default:
        if (byte < 0x20) {
          written += "\\u00";
          written += hexDigits[byte >> 4];
          written += hexDigits[byte & 0x0F];
        } else {
          written += static_cast<char>(byte);
        }
    }
  }
  return written + "\"";
}

}  // namespace jsonrpc
