// How the engine reads aria2's replies to its add, pause, resume and
// remove requests. An empty or malformed reply counts as no answer.
#pragma once

#include <optional>
#include <string>

namespace aria2rpc {

// The GID of a new download: the reply's "result" when it is a text and the
// reply has no "error" member of any kind; nothing otherwise.
std::optional<std::string> AddedGid(const std::string& reply);

// True when aria2 refused: "error" is an object carrying a text "message".
bool RefusedWithMessage(const std::string& reply);

}  // namespace aria2rpc
