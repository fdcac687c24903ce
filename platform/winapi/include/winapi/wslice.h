// Finding and slicing UTF-16 text, shared by the string classes (CStringW,
// the framework's CDuiString). Positions and counts are in UTF-16 units and
// are clamped to the text; each class maps its own argument conventions
// (negative values) onto these.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace winapi {

// The position of the first match at or after from; -1 when there is none.
inline int FindIn(std::u16string_view text, char16_t c, size_t from) {
  size_t at = text.find(c, from);
  return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}
inline int FindIn(std::u16string_view text, std::u16string_view part, size_t from) {
  size_t at = text.find(part, from);
  return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}
inline int ReverseFindIn(std::u16string_view text, char16_t c) {
  size_t at = text.rfind(c);
  return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

// count units from first (npos: to the end), as much of them as the text has.
inline std::u16string Slice(std::u16string_view text, size_t first,
                            size_t count = std::u16string_view::npos) {
  return std::u16string(text.substr(std::min(first, text.size()), count));
}
// The last count units.
inline std::u16string LastUnits(std::u16string_view text, size_t count) {
  return std::u16string(text.substr(text.size() - std::min(count, text.size())));
}

}  // namespace winapi
