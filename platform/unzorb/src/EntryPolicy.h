// Where an archive entry may land: inside the destination folder only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace unzorb {

// The entry's name as a path relative to the destination folder, with "/"
// separators ("\" counts as one too, as it does where packages are made) and
// no "." or empty parts; the empty text names the folder itself. Nothing for
// a name that would leave the folder: an absolute path, a drive ("C:..."),
// or any ".." part.
std::optional<std::string> RelativeEntryPath(std::string_view entryName);

}  // namespace unzorb
