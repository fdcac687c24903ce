/*
 * Checks text conversion between UTF-16 and the GBK code page (936) or UTF-8, the length and
 * buffer rules of MultiByteToWideChar and WideCharToMultiByte, the default ANSI code page, and
 * printf-style formatting into wide strings, including the bounded swprintf_s.
 */
#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(TextTest, GbkRoundTripOfChinese) {
  std::u16string chinese = u"启动Aria失败";
  std::string gbk = winapi::Narrow(chinese, 936);
  EXPECT_EQ(gbk, "\xC6\xF4\xB6\xAF" "Aria" "\xCA\xA7\xB0\xDC");
  EXPECT_EQ(winapi::Widen(gbk, 936), chinese);
}

TEST(TextTest, CharacterOutsideGbkBecomesQuestionMark) {
  // U+1F600 (a surrogate pair) and U+0E01 (Thai) have no GBK form.
  EXPECT_EQ(winapi::Narrow(u"a\U0001F600b\u0E01", 936), "a?b?");
}

TEST(TextTest, Utf8RoundTripKeepsSurrogatePairs) {
  std::u16string text = u"书\U0001F600z";
  EXPECT_EQ(winapi::FromUtf8(winapi::ToUtf8(text)), text);
}

TEST(TextTest, InvalidUtf8BecomesReplacementCharacter) {
  // The literal is split after \xFF so that b is not read as part of the hex escape; only the bad
  // byte becomes U+FFFD and its neighbours stay.
  EXPECT_EQ(winapi::FromUtf8("a\xFF" "b"), u"a\uFFFDb");
}

TEST(TextTest, LengthQueryCountsTerminatorForMinusOne) {
  // With -1 the length includes the terminator, so "abc" needs 4 units; with an explicit length of
  // 3 no terminator is counted.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 0), 3);
  // The character takes two GBK bytes, plus one for the terminator counted because of -1.
  EXPECT_EQ(WideCharToMultiByte(936, 0, u"书", -1, nullptr, 0, nullptr, nullptr), 3);
}

TEST(TextTest, TooSmallBufferFailsWithoutWritingPastIt) {
  WCHAR buffer[4] = {u'x', u'x', u'x', u'#'};
  SetLastError(0);
  // "abcdef" with its terminator needs 7 units but only 3 are offered, so the call returns 0 and
  // buffer[3] must keep its marker.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", -1, buffer, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(buffer[3], u'#');
}

TEST(TextTest, EmptyAndNullInputs) {
  EXPECT_EQ(winapi::Narrow(u"", 936), "");
  EXPECT_EQ(winapi::Widen("", CP_UTF8), u"");
  // A null source with length -1 is refused as an invalid parameter rather than read as empty.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(TextTest, AnsiCodePageIsGbkByDefault) { EXPECT_EQ(GetACP(), 936u); }

}  // namespace

namespace {

TEST(WideFormatTest, ConversionsTable) {
  EXPECT_EQ(winapi::FormatWide(u"启动Aria失败，错误代码:%d", 2), u"启动Aria失败，错误代码:2");
  EXPECT_EQ(winapi::FormatWide(u"\"%s\"", u"Z:\\a b"), u"\"Z:\\a b\"");
  // %S and %hs both take narrow strings, read in the ANSI code page, so the two GBK bytes become
  // one wide character.
  EXPECT_EQ(winapi::FormatWide(u"%S|%hs", "narrow", "\xCA\xE9"), u"narrow|书");
  EXPECT_EQ(winapi::FormatWide(u"%5d|%-4s|%04x|%%|%c", 42, u"ab", 255, u'书'),
            u"   42|ab  |00ff|%|书");
  // 3000000000 is above INT_MAX, so %u must print it as unsigned.
  EXPECT_EQ(winapi::FormatWide(u"%.2f %ld %u", 1.5, -7, 3000000000u), u"1.50 -7 3000000000");
  EXPECT_EQ(winapi::FormatWide(u"%.3s", u"abcdef"), u"abc");
}

TEST(WideFormatTest, BoundedPrintNeverWritesPastTheField) {
  WCHAR field[6];
  field[5] = u'#';
  // "abcdefgh" cannot fit in 4 units plus a terminator, so -1 is returned, the field holds the
  // first 4 units ended by a NUL, and field[5] is never touched.
  EXPECT_EQ(swprintf_s(field, 5, u"%s", u"abcdefgh"), -1);
  EXPECT_EQ(std::u16string(field), u"abcd");
  EXPECT_EQ(field[5], u'#');
  EXPECT_EQ(swprintf_s(field, 5, u"%s", u"ab"), 2);
  EXPECT_EQ(std::u16string(field), u"ab");
}

}  // namespace
