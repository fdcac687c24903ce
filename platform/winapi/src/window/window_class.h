// Registered window classes (names compare without regard to case).
#pragma once

#include <memory>

#include "window_table.h"

namespace winapi::window {

// The class named by a name or an atom (MAKEINTATOM); null when there is none.
std::shared_ptr<WindowClass> FindClass(LPCWSTR nameOrAtom);
bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace winapi::window
