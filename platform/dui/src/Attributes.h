// Parsing of skin attribute values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dui/UIString.h"

namespace DuiLib {

// "#AARRGGBB", "#RRGGBB", "0xAARRGGBB"; 0 for anything else.
DWORD ParseColor(const std::u16string& value);
// "l,t,r,b" (missing numbers are 0).
RECT ParseRect(const std::u16string& value);
SIZE ParseSize(const std::u16string& value);
int ParseInt(const std::u16string& value);
bool ParseBool(const std::u16string& value);
// Text placement words (left, center, right, top, vcenter, bottom) over a DT_* style.
UINT ParseTextAlign(const std::u16string& value, UINT style);
// name="value" name='value' ... as in a skin's default attribute lists.
std::vector<std::pair<std::u16string, std::u16string>> ParseAttributeList(LPCWSTR list);

}  // namespace DuiLib
