/*
 * Maps a locale name to a code page and converts text between UTF-16 and that code page; an empty
 * name or "C" takes the ANSI code page, and a name that yields no code page gives an empty result.
 */
#include "winapi/locale_text.h"

#include <cstdlib>

#include "winapi/text.h"

namespace winapi {

UINT LocaleCodePage(std::string_view name) {
  std::string lower;
  for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  if (lower.empty() || lower == "c") return AnsiCodePage();
  size_t dot = lower.rfind('.');
  if (dot != std::string::npos) {
    char* end = nullptr;
    // "english_us.1252" yields 1252; a suffix with other characters, or a value of zero or of
    // 65536 and above, gives 0.
    long codePage = std::strtol(lower.c_str() + dot + 1, &end, 10);
    return codePage > 0 && codePage < 65536 && *end == 0 ? static_cast<UINT>(codePage) : 0;
  }
  if (lower == "chs" || lower == "chinese" || lower == "chinese-simplified" ||
      lower == "chinese_china" || lower == "zh-cn")
    return 936;
  return 0;
}

std::string NarrowWithLocale(std::u16string_view text, std::string_view localeName) {
  UINT codePage = LocaleCodePage(localeName);
  return codePage ? Narrow(text, codePage) : std::string();
}

std::u16string WidenWithLocale(std::string_view bytes, std::string_view localeName) {
  UINT codePage = LocaleCodePage(localeName);
  return codePage ? Widen(bytes, codePage) : std::u16string();
}

}  // namespace winapi
