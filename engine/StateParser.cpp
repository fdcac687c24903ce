#include "StateParser.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cstdlib>

namespace {

// aria2 sends byte counts as decimal texts. Read like the C library's
// text-to-int: leading blanks, a sign, digits; beyond 32 bits saturate.
int DecimalValue(const char* text) {
  long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The text of a member, or null when it is missing or not a text.
const char* TextMember(const cJSON* object, const char* name) {
  const cJSON* item = cJSON_GetObjectItem(object, name);
  return cJSON_IsString(item) ? item->valuestring : nullptr;
}

const cJSON* FirstElement(const cJSON* object, const char* name) {
  const cJSON* array = cJSON_GetObjectItem(object, name);
  return cJSON_IsArray(array) ? cJSON_GetArrayItem(array, 0) : nullptr;
}

DLState ReadRecord(const cJSON* status) {
  DLState state;
  state.gid = "error";
  const char* completedText = TextMember(status, "completedLength");
  int completed = completedText ? DecimalValue(completedText) : 0;

  if (const cJSON* file = FirstElement(status, "files")) {
    // aria2's path starts with the download folder; callers only use the
    // file name after the last "/", which the cut leaves whole.
    if (const char* path = TextMember(file, "path")) {
      std::string full(path);
      if (full.size() > 10) state.path = full.substr(10);
    }
    if (const cJSON* uri = FirstElement(file, "uris")) {
      if (const char* text = TextMember(uri, "uri")) state.uri = text;
    }
  }
  if (const char* gid = TextMember(status, "gid")) state.gid = gid;
  if (const char* word = TextMember(status, "status")) state.status = word;
  if (const char* totalText = TextMember(status, "totalLength")) {
    int total = DecimalValue(totalText);
    state.totalLength = total;
    state.progress =
        total == 0 ? 0.0f : static_cast<float>(completed) / static_cast<float>(total);
  }
  return state;
}

}  // namespace

std::vector<DLState> ParseStateList(const std::string& reply, size_t maxRecords) {
  std::vector<DLState> states;
  cJSON* tree = cJSON_Parse(reply.c_str());
  const cJSON* result = cJSON_GetObjectItem(tree, "result");
  if (cJSON_IsArray(result)) {
    // Walked element by element: fetching by index restarts from the head
    // every time, which makes a long list take quadratic time.
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, result) {
      if (states.size() >= maxRecords) break;
      states.push_back(ReadRecord(element));
    }
  } else if (cJSON_IsObject(result) && maxRecords > 0) {
    states.push_back(ReadRecord(result));
  }
  cJSON_Delete(tree);
  return states;
}
