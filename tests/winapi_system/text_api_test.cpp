/*
 * Checks the text conversions through the Windows calls the client makes. Each round trip turns
 * wide text into bytes and back in several code pages. Characters a code page lacks must set the
 * used-default flag. The argument splitter must report, for each argument, whether it began inside
 * quotes.
 */
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

// The Windows calls as the client makes them: a length query, then the
// conversion into a buffer of that size.
std::u16string ToWide(UINT codePage, const std::string& bytes) {
  // Passing -1 makes the count include the terminator, so an empty input still needs 1 unit and
  // the second call writes only that terminator.
  int needed = MultiByteToWideChar(codePage, 0, bytes.c_str(), -1, nullptr, 0);
  // Filled with '#' so that a unit the conversion failed to write shows up as '#' instead of
  // passing as zero.
  std::u16string wide(static_cast<size_t>(needed), u'#');
  EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.c_str(), -1, wide.data(), needed), needed);
  EXPECT_EQ(wide.back(), u'\0');
  // Drops the terminator counted because of -1, so the result compares equal to a plain literal.
  wide.pop_back();
  return wide;
}

std::string ToNarrow(UINT codePage, const std::u16string& wide, BOOL* usedDefault = nullptr) {
  int needed = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(needed), '#');
  EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.c_str(), -1, bytes.data(), needed, nullptr,
                                usedDefault),
            needed);
  // Same as in ToWide: the counted terminator is removed, so an empty input comes back as an empty
  // string.
  bytes.pop_back();
  return bytes;
}

TEST(CodePageTest, RoundTripsThroughTheWindowsCalls) {
  struct Case {
    UINT codePage;
    std::u16string wide;
    std::string bytes;
  } cases[] = {
      {CP_THREAD_ACP, u"磁盘空间不足", "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3"},
      {936, u"提示 OK", "\xCC\xE1\xCA\xBE OK"},
      {CP_UTF8, u"书\U0001F600", "\xE4\xB9\xA6\xF0\x9F\x98\x80"},
      {CP_ACP, u"", ""},
      {CP_UTF8, u"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToNarrow(c.codePage, c.wide), c.bytes);
    EXPECT_EQ(ToWide(c.codePage, c.bytes), c.wide);
  }
}

TEST(CodePageTest, CharactersGbkLacksBecomeTheDefaultCharacter) {
  BOOL usedDefault = FALSE;
  // The expected output has two '?' for the three units between 'a' and the last character: the
  // surrogate pair counts as one character, giving one default character, not two.
  EXPECT_EQ(ToNarrow(CP_ACP, u"a\u0E01\U0001F600书", &usedDefault), "a??\xCA\xE9");
  EXPECT_TRUE(usedDefault);
  // Preset to TRUE so the check proves the call clears the flag when every character converts.
  usedDefault = TRUE;
  ToNarrow(CP_ACP, u"书", &usedDefault);
  EXPECT_FALSE(usedDefault);
}

TEST(CommandLineTest, ArgumentsTellWhetherTheyStartedInQuotes) {
  // Traced: -a is plain; "-b c" is quoted and keeps its space; x"-y" drops the quotes but starts
  // plain; \" is an escaped quote, giving "-q; the trailing "" is a fifth, empty argument.
  auto args = winapi::SplitArgumentsWithQuoting(u"-a \"-b c\" x\"-y\" \\\"-q \"\"");
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[0].text, u"-a");
  EXPECT_FALSE(args[0].startsQuoted);
  EXPECT_EQ(args[1].text, u"-b c");
  EXPECT_TRUE(args[1].startsQuoted);
  EXPECT_EQ(args[2].text, u"x-y");
  EXPECT_FALSE(args[2].startsQuoted);
  EXPECT_EQ(args[3].text, u"\"-q");  // an escaped quote is text, not quoting
  EXPECT_FALSE(args[3].startsQuoted);
  EXPECT_EQ(args[4].text, u"");
}

}  // namespace
