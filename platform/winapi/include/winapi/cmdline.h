// Splitting a Windows command line into arguments, by the rules of the
// Microsoft C runtime: blanks and tabs separate arguments; double quotes
// group; 2n backslashes before a quote give n backslashes and a quote that
// groups, 2n+1 give n backslashes and a literal quote; backslashes elsewhere
// are literal; "" inside a quoted part is a literal quote. The first
// argument (the program) ends at the next blank, or at the closing quote
// when it starts with one, and takes no backslash escapes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace winapi {

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// The same rules for the parameters of a program: every word, the first too,
// takes backslash escapes.
std::vector<std::u16string> SplitArguments(std::u16string_view parameters);

// The same, telling for each argument whether its first character stood
// inside quotes (so "-x" in quotes is text, not an option).
struct SplitArgument {
  std::u16string text;
  bool startsQuoted;
};
std::vector<SplitArgument> SplitArgumentsWithQuoting(std::u16string_view parameters);

// Quotes one argument so that SplitArguments gives it back unchanged.
std::u16string QuoteArgument(std::u16string_view argument);

// What a GUI program's entry point receives: the command line after the
// program's name and the blanks that follow it, the rest exactly as written.
std::u16string_view ArgumentsText(std::u16string_view commandLine);

}  // namespace winapi
