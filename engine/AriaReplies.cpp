/*
 * Reads aria2's JSON replies through a cJSON tree that the unique_ptr frees when each function
 * returns; each function parses the whole reply anew.
 */
#include "AriaReplies.h"

#include <cjson/cJSON.h>

#include <memory>

namespace aria2rpc {
namespace {
using JsonTree = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;
JsonTree Parse(const std::string& reply) { return JsonTree(cJSON_Parse(reply.c_str()), cJSON_Delete); }
}  // namespace

std::optional<std::string> AddedGid(const std::string& reply) {
  JsonTree tree = Parse(reply);
  // An unparsable reply gives a null tree, whose lookups give null, so it yields nothing.
  if (cJSON_GetObjectItem(tree.get(), "error")) return std::nullopt;
  cJSON* result = cJSON_GetObjectItem(tree.get(), "result");
  if (!cJSON_IsString(result)) return std::nullopt;
  return std::string(result->valuestring);
}

bool RefusedWithMessage(const std::string& reply) {
  JsonTree tree = Parse(reply);
  cJSON* error = cJSON_GetObjectItem(tree.get(), "error");
  return cJSON_IsObject(error) && cJSON_IsString(cJSON_GetObjectItem(error, "message"));
}

}  // namespace aria2rpc
