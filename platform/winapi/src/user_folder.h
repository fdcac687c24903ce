// Folders through which the user's processes meet (the window registry, the
// named kernel objects): no other user may plant or read anything there.
#pragma once

#include <string>

namespace winapi {

// The folder `name` under $XDG_RUNTIME_DIR, or under the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) when there is no private runtime folder,
// made with mode 0700. Empty when there is none, or when what is there is no
// folder of this user's alone (a link, another user's, open to others); the
// refusal goes to the debug output after `label`, since whatever needs the
// folder then goes without it.
std::string UserPrivateFolder(const std::string& name, const std::string& label);

}  // namespace winapi
