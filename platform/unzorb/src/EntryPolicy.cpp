/*
 * Maps an entry name to a path below the destination folder: it rejects a start with a separator
 * or a drive letter, splits at either separator while dropping empty and "." parts, rejects any
 * "..", and joins the rest with "/".
 */
#include "EntryPolicy.h"

#include <vector>

namespace unzorb {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool StartsAbsolute(std::string_view path) {
  if (!path.empty() && IsSeparator(path.front())) return true;
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::vector<std::string_view> SplitParts(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The loop runs to i == size so that the last part is taken too; for example, "a\./b//" gives
  // the parts "a" and "b".
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      std::string_view part = path.substr(start, i - start);
      if (!part.empty() && part != ".") parts.push_back(part);
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::optional<std::string> RelativeEntryPath(std::string_view entryName) {
  if (StartsAbsolute(entryName)) return std::nullopt;
  std::string relative;
  for (std::string_view part : SplitParts(entryName)) {
    if (part == "..") return std::nullopt;
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  return relative;
}

}  // namespace unzorb
