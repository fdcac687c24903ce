// The C and C++ runtimes' text conversion on a named locale, as Windows
// names locales: "CHS" (Chinese, Simplified) is code page 936. Conversions
// follow the code page rules of winapi/text.h (a character the code page
// cannot hold becomes "?").
#pragma once

#include <string>
#include <string_view>

#include "winapi/types.h"

namespace winapi {

// 936 for "CHS", "chs", "Chinese", "Chinese_China.936" and the like; the
// number of a ".NNN" or "_Country.NNN" form; the ANSI code page for "" and
// "C"; 0 for a name it does not know.
UINT LocaleCodePage(std::string_view localeName);

// The locale's narrow and wide forms of a text; empty for an unknown locale.
std::string NarrowWithLocale(std::u16string_view text, std::string_view localeName);
std::u16string WidenWithLocale(std::string_view bytes, std::string_view localeName);

}  // namespace winapi
