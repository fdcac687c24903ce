/*
 * Splits Windows command lines into arguments and quotes single arguments back. The program name
 * is read by its own rule (quotes only delimit it; backslashes are literal), and the remaining
 * arguments are read by ReadEscapedArgument with the C runtime's backslash and quote rules.
 * SplitArguments and SplitArgumentsWithQuoting apply only the second rule, the latter also
 * reporting whether each argument began inside quotes. QuoteArgument writes text that
 * SplitArguments reads back as the same single argument.
 */
#include "winapi/cmdline.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Reads one argument starting at pos (which is not a blank) by the C
// runtime's rules and leaves pos after it. startsQuoted tells whether its
// first character stood inside quotes.
std::u16string ReadEscapedArgument(std::u16string_view line, size_t& pos, bool& startsQuoted) {
  std::u16string arg;
  bool quoted = false;
  startsQuoted = false;
  while (pos < line.size()) {
    // Refreshed until a first character reaches arg: "-x" in quotes gives true, -"x" gives false.
    if (arg.empty()) startsQuoted = quoted;
    char16_t c = line[pos];
    if (!quoted && IsBlank(c)) break;
    if (c == u'\\') {
      // 2n backslashes before a quote give n backslashes and leave the quote to toggle quoting;
      // 2n+1 give n and a literal quote; elsewhere they stay as they are. Three backslashes then a
      // quote turn a\\\"b into a\"b.
      size_t slashes = 0;
      while (pos < line.size() && line[pos] == u'\\') {
        ++slashes;
        ++pos;
      }
      if (pos < line.size() && line[pos] == u'"') {
        arg.append(slashes / 2, u'\\');
        if (slashes % 2 == 1) {
          arg.push_back(u'"');
          ++pos;
        }
      } else {
        arg.append(slashes, u'\\');
      }
      continue;
    }
    if (c == u'"') {
      // Inside quotes a doubled quote is one literal quote and quoting goes on: "a""b" gives a"b.
      if (quoted && pos + 1 < line.size() && line[pos + 1] == u'"') {
        arg.push_back(u'"');
        pos += 2;
        continue;
      }
      quoted = !quoted;
      ++pos;
      continue;
    }
    arg.push_back(c);
    ++pos;
  }
  return arg;
}

void SplitRest(std::u16string_view line, size_t pos, std::vector<std::u16string>& args,
               std::vector<bool>* startsQuoted = nullptr) {
  while (true) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size()) break;
    bool quoted = false;
    args.push_back(ReadEscapedArgument(line, pos, quoted));
    if (startsQuoted) startsQuoted->push_back(quoted);
  }
}

// Reads the program's name (no backslash escapes) starting at pos, which is
// not a blank, and leaves pos after it.
std::u16string ReadProgramName(std::u16string_view line, size_t& pos) {
  std::u16string program;
  // A quoted name runs to the next quote, blanks included, or to the end when unclosed; characters
  // right after the closing quote start the next argument.
  if (line[pos] == u'"') {
    ++pos;
    while (pos < line.size() && line[pos] != u'"') program.push_back(line[pos++]);
    if (pos < line.size()) ++pos;
  } else {
    while (pos < line.size() && !IsBlank(line[pos])) program.push_back(line[pos++]);
  }
  return program;
}

}  // namespace

namespace winapi {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t pos = 0;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  // An empty or all-blank line gives no entries, not an empty program name.
  if (pos >= line.size()) return args;
  args.push_back(ReadProgramName(line, pos));
  SplitRest(line, pos, args);
  return args;
}

std::u16string_view ArgumentsText(std::u16string_view commandLine) {
  size_t pos = 0;
  while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
  // The rest is returned raw, not unescaped, as a view into commandLine.
  if (pos < commandLine.size()) ReadProgramName(commandLine, pos);
  while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
  return commandLine.substr(pos);
}

std::vector<std::u16string> SplitArguments(std::u16string_view parameters) {
  std::vector<std::u16string> args;
  SplitRest(parameters, 0, args);
  return args;
}

std::vector<SplitArgument> SplitArgumentsWithQuoting(std::u16string_view parameters) {
  std::vector<std::u16string> texts;
  std::vector<bool> startsQuoted;
  SplitRest(parameters, 0, texts, &startsQuoted);
  std::vector<SplitArgument> args;
  // Both vectors have the same length, since SplitRest pushes one flag per argument.
  for (size_t i = 0; i < texts.size(); ++i) args.push_back({std::move(texts[i]), startsQuoted[i]});
  return args;
}

std::u16string QuoteArgument(std::u16string_view argument) {
  // An empty argument is written as "" so that splitting keeps it.
  bool needsQuotes = argument.empty();
  for (char16_t c : argument)
    if (IsBlank(c) || c == u'"') needsQuotes = true;
  if (!needsQuotes) return std::u16string(argument);
  std::u16string out = u"\"";
  size_t slashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    if (c == u'"') {
      // Backslashes wait until the next character is known: before a quote they are doubled plus
      // one that escapes it.
      out.append(slashes * 2 + 1, u'\\');
    } else {
      out.append(slashes, u'\\');
    }
    slashes = 0;
    out.push_back(c);
  }
  out.append(slashes * 2, u'\\');
  out.push_back(u'"');
  return out;
}

}  // namespace winapi
