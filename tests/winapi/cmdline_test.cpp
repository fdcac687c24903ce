/*
 * Checks the command-line splitter against a table of lines and their expected argument lists.
 * Then it checks that each sample passed through QuoteArgument splits back into exactly that one
 * string. The table covers whitespace runs, quoted spans, backslash runs before and away from
 * quotes, empty arguments and doubled quotes.
 */
#include <gtest/gtest.h>

#include <windows.h>

namespace {

using Args = std::vector<std::u16string>;

struct SplitCase {
  std::u16string line;
  Args args;
};

// A run of backslashes before a quote halves, and an odd leftover escapes the quote. For example,
// three backslashes and a quote give one backslash and a literal quote, while two give one
// backslash and the quote closes the span.
TEST(CommandLineTest, SplitTable) {
  const SplitCase cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"  prog   a\tb  ", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" y", {u"C:\\Program Files\\x.exe", u"y"}},
      {u"p \"a b\" c", {u"p", u"a b", u"c"}},
      {u"p --dir=\"Z:\\a b\\c\"", {u"p", u"--dir=Z:\\a b\\c"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},     // 3 backslashes + quote
      {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},  // 2 backslashes + quote
      {u"p a\\\\b", {u"p", u"a\\\\b"}},          // backslashes not before a quote
      {u"p \"\" x", {u"p", u"", u"x"}},          // empty argument
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},        // doubled quote inside quotes
      {u"C:\\dir\\prog.exe \\\"x", {u"C:\\dir\\prog.exe", u"\"x"}},
      {u"", {}},
      // The C runtime's documented examples, after a program name.
      {u"p \"abc\" d e", {u"p", u"abc", u"d", u"e"}},
      {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
      {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
      {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
      {u"p a\"b\"\" c d", {u"p", u"ab\" c d"}},
  };
  for (const auto& c : cases) EXPECT_EQ(winapi::SplitCommandLine(c.line), c.args) << winapi::ToUtf8(c.line);
}

// The samples include trailing backslashes, embedded quotes, an empty string and a leading dash.
// Each of these changes how the quoting must escape.
TEST(CommandLineTest, QuoteArgumentRoundTrips) {
  const std::u16string samples[] = {u"plain", u"a b", u"", u"with\"quote", u"trail\\",
                                    u"sp ace\\", u"-dash", u"\\\\\"mix\" ed\\\\"};
  for (const auto& s : samples) {
    Args args = winapi::SplitArguments(winapi::QuoteArgument(s));
    // ASSERT ends the test on a wrong count, so args[0] is read only when exactly one argument
    // came back.
    ASSERT_EQ(args.size(), 1u) << winapi::ToUtf8(s);
    EXPECT_EQ(args[0], s);
  }
}

}  // namespace
