/*
 * Pins down the wide-string runtime functions the client calls: number reading, search and
 * compare, bounded copies, lower-casing, locale code pages, CString members and the ATL conversion
 * classes. Most tests are tables of inputs and expected results. The number test also checks that
 * a German numeric locale does not change the decimal point _wtof reads.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <clocale>

#include <atlmfc/CString.h>
#include <atlmfc/atlconv.h>
#include <windows.h>

namespace {

TEST(WideStringTest, NumberReadingTable) {
  struct IntCase {
    const WCHAR* text;
    int value;
  } ints[] = {
      {u"42", 42},           {u"  -17abc", -17},      {u"+8", 8},
      {u"", 0},              {u"abc", 0},             {u"2147483647", INT_MAX},
      {u"2147483648", INT_MAX}, {u"-2147483648", INT_MIN}, {u"-99999999999999999999", INT_MIN},
      {u"\t\n12", 12},
  };
  // Out-of-range values clamp to INT_MAX or INT_MIN instead of wrapping, as the 2147483648 and
  // twenty-digit rows show.
  for (const IntCase& c : ints) EXPECT_EQ(_wtoi(c.text), c.value) << winapi::ToUtf8(c.text);
  // errno is cleared first so the check sees only the ERANGE set by this overflowing read.
  errno = 0;
  _wtoi(u"99999999999");
  EXPECT_EQ(errno, ERANGE);

  struct DoubleCase {
    const WCHAR* text;
    double value;
  } doubles[] = {
      {u"12.05", 12.05}, {u" 1.5 G", 1.5}, {u"0.0", 0.0}, {u"", 0.0},
      {u"G", 0.0},       {u"-3e2x", -300}, {u"7书", 7.0},
  };
  // Reading stops at the first character that cannot extend the number: " 1.5 G" gives 1.5, and
  // "-3e2x" gives -300 with the exponent applied.
  for (const DoubleCase& c : doubles) EXPECT_DOUBLE_EQ(_wtof(c.text), c.value) << winapi::ToUtf8(c.text);
  // The decimal point does not follow a locale a library may have set.
  const char* before = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_DOUBLE_EQ(_wtof(u"1.49"), 1.49);
  // setlocale returns null when the locale is not installed, and then nothing changed, so the
  // reset to "C" runs only when the switch took effect.
  if (before) std::setlocale(LC_NUMERIC, "C");
}

TEST(WideStringTest, SearchAndCompare) {
  EXPECT_EQ(wcslen(u"书ab"), 3u);
  EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
  EXPECT_LT(wcscmp(u"ab", u"abc"), 0);
  EXPECT_GT(wcscmp(u"\uFFFF", u"a"), 0);  // by code unit, unsigned
  EXPECT_EQ(_wcsicmp(u"Aria2C.EXE", u"aria2c.exe"), 0);
  const WCHAR* text = u"book10 book1";
  EXPECT_EQ(wcsstr(text, u"book1"), text);
  EXPECT_EQ(wcsstr(text, u"0 b"), text + 5);
  EXPECT_EQ(wcsstr(text, u"Book"), nullptr);
  // An empty needle matches at the very start.
  EXPECT_EQ(wcsstr(text, u""), text);
  // The last 'b' in "book10 book1" is at index 7.
  EXPECT_EQ(wcsrchr(text, u'b'), text + 7);
  // Searching for the terminator finds it, at index 12, the string's length.
  EXPECT_EQ(wcschr(text, u'\0'), text + 12);
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

TEST(WideStringTest, BoundedCopiesNeverRunPastTheBuffer) {
  WCHAR buffer[6];
  buffer[5] = u'#';
  // The size 5 counts the terminator, so four characters fit, and buffer[5] stays outside it and
  // keeps its '#' to the end.
  EXPECT_EQ(wcscpy_s(buffer, 5, u"abcd"), 0);
  EXPECT_EQ(std::u16string(buffer), u"abcd");
  // Five characters need six units, so the copy fails and leaves the buffer empty instead of
  // truncating.
  EXPECT_EQ(wcscpy_s(buffer, 5, u"abcde"), ERANGE);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(wcscpy_s(buffer, 5, u"ab"), 0);
  EXPECT_EQ(wcscat_s(buffer, 5, u"cd"), 0);
  EXPECT_EQ(std::u16string(buffer), u"abcd");
  EXPECT_EQ(wcscat_s(buffer, 5, u"e"), ERANGE);
  // _TRUNCATE copies what fits, four units plus the terminator, and reports STRUNCATE instead of
  // failing.
  EXPECT_EQ(wcsncpy_s(buffer, 5, u"abcdefgh", _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::u16string(buffer), u"abcd");
  EXPECT_EQ(wcsncpy_s(buffer, 5, u"abcdefgh", 2), 0);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  EXPECT_EQ(wcscpy_s(buffer, 5, nullptr), EINVAL);
  EXPECT_EQ(wcscpy_s(nullptr, 5, u"x"), EINVAL);
  EXPECT_EQ(buffer[5], u'#');
  WCHAR array[3];
  // This overload takes the size from the array type, 3 here, so "abc" with its terminator does
  // not fit.
  EXPECT_EQ(wcscpy_s(array, u"abc"), ERANGE);
}

TEST(WideStringTest, LowerCasingCoversMoreThanAscii) {
  std::u16string text = u"ÀÉ Book ΣΑ 书\U0001F600";
  // Returns the number of units processed. The surrogate pair and the Chinese character have no
  // lower case and stay as they were.
  EXPECT_EQ(CharLowerBuffW(text.data(), static_cast<DWORD>(text.size())), text.size());
  EXPECT_EQ(text, u"àé book σα 书\U0001F600");
  std::u16string part = u"ABC";
  // Only the first two units are lowered; the length bounds the work, not the terminator.
  CharLowerBuffW(part.data(), 2);
  EXPECT_EQ(part, u"abC");
  EXPECT_EQ(CharLowerBuffW(nullptr, 3), 0u);
}

TEST(LocaleTextTest, ChsIsGbk) {
  EXPECT_EQ(winapi::LocaleCodePage("CHS"), 936u);
  EXPECT_EQ(winapi::LocaleCodePage("Chinese_China.936"), 936u);
  EXPECT_EQ(winapi::LocaleCodePage(".65001"), 65001u);
  // An unknown locale name gives code page 0, and converting with it yields an empty string.
  EXPECT_EQ(winapi::LocaleCodePage("Klingon"), 0u);
  // The emoji has no form in that code page and becomes a single '?'.
  EXPECT_EQ(winapi::NarrowWithLocale(u"书.7z\U0001F600", "CHS"), "\xCA\xE9.7z?");
  EXPECT_EQ(winapi::WidenWithLocale("\xCA\xE9", "chs"), u"书");
  EXPECT_EQ(winapi::NarrowWithLocale(u"x", "Klingon"), "");
}

TEST(CStringTest, TheMembersTheClientUses) {
  CString text;
  // %02d pads 5 to "05", so the text is "12.05 G" with 'G' at index 6, and Left(6) reads back as
  // 12.05.
  text.Format(u"%d.%02d G", 12, 5);
  EXPECT_EQ(text, u"12.05 G");
  int g = text.Find(u'G');
  EXPECT_EQ(g, 6);
  EXPECT_DOUBLE_EQ(_wtof(text.Left(g)), 12.05);
  EXPECT_EQ(text.Find(u"X"), -1);
  EXPECT_EQ(text.Left(-3), u"");
  EXPECT_EQ(text.Left(99), u"12.05 G");
  EXPECT_EQ(text.Mid(3, 2), u"05");
  EXPECT_EQ(text.Mid(99), u"");
  EXPECT_EQ(text.Right(1), u"G");
  // MFC's conventions for negative arguments (CDuiString has its own).
  EXPECT_EQ(text.Find(u'1', -5), 0);
  EXPECT_EQ(text.Mid(-1, 2), u"12");
  EXPECT_EQ(text.Mid(3, -1), u"");
  EXPECT_EQ(text.Right(-1), u"");
  CString path(u"Z:\\opt\\vq\\Velquin.exe");
  // ReverseFind gives the last backslash, so Left keeps the folder and a sibling file name is
  // appended to it.
  EXPECT_EQ(path.Left(path.ReverseFind(u'\\')) + u"\\dummy_cmd.exe", u"Z:\\opt\\vq\\dummy_cmd.exe");
  CString root(u'Z');
  root += u":";
  EXPECT_EQ(root, u"Z:");
  CString buffer;
  // GetBuffer(10) leaves room for 10 characters plus a terminator, hence 11 for wcscpy_s.
  // ReleaseBuffer then takes the length from the terminator, giving 3.
  wcscpy_s(buffer.GetBuffer(10), 11, u"abc");
  buffer.ReleaseBuffer();
  EXPECT_EQ(buffer.GetLength(), 3);
  EXPECT_EQ(CString("\xCA\xE9"), u"书");
}

TEST(AtlConversionTest, HoldsTheConvertedText) {
  EXPECT_STREQ(CW2A(u"书"), "\xCA\xE9");
  EXPECT_STREQ(CW2A(u"书", CP_UTF8), "书");
  EXPECT_EQ(std::u16string(CA2W("\xCA\xE9")), u"书");
  // A null input yields a null pointer, not an empty string.
  EXPECT_EQ(static_cast<const char*>(CW2A(nullptr)), nullptr);
}

}  // namespace
