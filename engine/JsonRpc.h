// JSON-RPC 2.0 request objects, serialised with nlohmann-json. The JSON
// library keeps members sorted by name, so a request always reads
// {"id":..,"jsonrpc":"2.0","method":..,"params":[..]}.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace jsonrpc {

using Json = nlohmann::json;

// A request's id: a number or a text.
class Id {
 public:
  Id(int number) : value_(number) {}
  Id(const char* text) : value_(text) {}
  Id(const std::string& text) : value_(text) {}
  const Json& to_json() const { return value_; }

 private:
  Json value_;
};

// A request's parameters: a positional array, or none at all (then the
// request carries no "params" member).
class Parameter {
 public:
  Parameter(std::nullptr_t = nullptr) {}
  Parameter(Json array) : value_(std::move(array)) {}
  bool is_null() const { return value_.is_null(); }
  const Json& to_json() const { return value_; }

 private:
  Json value_;
};

class Request {
 public:
  Request(const Id& id, std::string method, const Parameter& params = nullptr)
      : id_(id), method_(std::move(method)), params_(params) {}
  Json to_json() const;
  // Compact text; bytes that are not UTF-8 become U+FFFD rather than
  // failing the request.
  std::string dump() const;

 private:
  Id id_;
  std::string method_;
  Parameter params_;
};

// A text written as a JSON text: quoted, with quote, backslash and control
// bytes escaped, every other byte as it stands.
std::string JsonText(const std::string& text);

}  // namespace jsonrpc
