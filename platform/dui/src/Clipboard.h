// The clipboard of the edit controls: the display's (X CLIPBOARD) while the
// presenter runs, else one of the program's own.
#pragma once

#include <string>

namespace DuiLib::clipboard {

void PutText(const std::u16string& text);
std::u16string Text();

}  // namespace DuiLib::clipboard
