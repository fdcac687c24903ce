// JSON text parsed as the Unicode text it is. In a double-byte code page many
// characters have "\" as their second byte, which a parser of the narrowed
// text would take for an escape; callers narrow the values afterwards.
#pragma once

#include <cjson/cJSON.h>

#include <memory>
#include <string_view>

using JsonTree = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The parsed text (cJSON's rules: a text may be followed by anything); null
// when it does not start with a JSON value. String values are UTF-8; an
// escaped NUL in a key or value reads as U+FFFD, never as the end of the text.
JsonTree ParseJsonText(std::u16string_view text);
