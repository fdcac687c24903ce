/*
 * Tests CDuiString's comparison, slicing, search, formatting and replacement, including how it
 * treats out-of-range and negative arguments.
 */
#include <gtest/gtest.h>

#include "dui/UIString.h"

using DuiLib::CDuiString;

TEST(DuiStringTest, ComparisonAndCase) {
  CDuiString s(u"Confirm_Btn");
  EXPECT_EQ(s.CompareNoCase(u"confirm_btn"), 0);
  EXPECT_NE(s.Compare(u"confirm_btn"), 0);
  s.MakeLower();
  EXPECT_TRUE(s == u"confirm_btn");
  EXPECT_LT(CDuiString(u"1.0.0").Compare(u"1.0.1"), 0);
}

TEST(DuiStringTest, SlicingAndSearch) {
  CDuiString s(u"Z:\\App\\client.exe");
  // The last backslash is at index 6 in "Z:\App\client.exe", so Left(6) gives "Z:\App" and "App"
  // starts at 3.
  int cut = s.ReverseFind(u'\\');
  EXPECT_EQ(s.Left(cut), CDuiString(u"Z:\\App"));
  EXPECT_EQ(s.Mid(cut + 1), CDuiString(u"client.exe"));
  EXPECT_EQ(s.Right(3), CDuiString(u"exe"));
  EXPECT_EQ(s.Find(u"App"), 3);
  EXPECT_EQ(s.Find(u'q'), -1);
  EXPECT_EQ(s.Mid(100), CDuiString());
  EXPECT_EQ(s.Left(100), s);
  // The framework's conventions for negative arguments (CStringW has its own).
  EXPECT_EQ(s.Find(u'Z', -1), -1);
  EXPECT_EQ(s.Find(u"Z:", 100), -1);
  // A negative start counts as 0, and a negative length in the next line means the rest of the
  // string.
  EXPECT_EQ(s.Mid(-2, 2), CDuiString(u"Z:"));
  EXPECT_EQ(s.Mid(cut + 1, -1), CDuiString(u"client.exe"));
  EXPECT_EQ(s.Left(-1), CDuiString());
  EXPECT_EQ(s.Right(-1), CDuiString());
}

TEST(DuiStringTest, FormatAppendReplace) {
  CDuiString s;
  s.Format(u"download%d", 12);
  EXPECT_EQ(s, CDuiString(u"download12"));
  s += u"_x";
  // Replace returns the number of replacements made, here one.
  EXPECT_EQ(s.Replace(u"_x", u""), 1);
  EXPECT_EQ(u"a" + CDuiString(u"b") + u'c', CDuiString(u"abc"));
  EXPECT_EQ(CDuiString(u"abcdef", 3), CDuiString(u"abc"));
  EXPECT_TRUE(CDuiString(static_cast<LPCWSTR>(nullptr)).IsEmpty());
}
