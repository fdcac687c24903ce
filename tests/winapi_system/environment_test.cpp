#include <gtest/gtest.h>

#include <cstdlib>

#include <windows.h>

namespace {

TEST(EnvironmentTest, SetReadAndRemove) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"VQ_TEST_VAR", u"Z:\\程序\\dummy_cmd.exe"));
  EXPECT_STREQ(std::getenv("VQ_TEST_VAR"), "Z:\\程序\\dummy_cmd.exe");  // children see it
  WCHAR buffer[64];
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_TEST_VAR", buffer, 64), 19u);
  EXPECT_EQ(std::u16string(buffer), u"Z:\\程序\\dummy_cmd.exe");

  WCHAR small[5] = {u'#', u'#', u'#', u'#', u'#'};
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_TEST_VAR", small, 5), 20u);
  EXPECT_EQ(small[0], u'#');
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_TEST_VAR", nullptr, 0), 20u);

  ASSERT_TRUE(SetEnvironmentVariableW(u"VQ_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_TEST_VAR", buffer, 64), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST(EnvironmentTest, BadNamesAreRefused) {
  EXPECT_FALSE(SetEnvironmentVariableW(nullptr, u"x"));
  EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
  WCHAR buffer[8];
  EXPECT_EQ(GetEnvironmentVariableW(nullptr, buffer, 8), 0u);
}

TEST(TimingTest, TickCountsFollowSleep) {
  DWORD start = GetTickCount();
  DWORD mmStart = timeGetTime();
  Sleep(30);
  EXPECT_GE(GetTickCount() - start, 30u);
  EXPECT_GE(timeGetTime() - mmStart, 30u);
}

}  // namespace
