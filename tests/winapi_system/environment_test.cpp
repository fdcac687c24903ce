/*
 * Checks that SetEnvironmentVariableW and GetEnvironmentVariableW use their own table, seeded from
 * what the process started with, and hand it to started programs without ever writing the C
 * environment. A value read back returns its length without the NUL; a buffer too small gets the
 * size needed with the NUL and is left untouched; a null value removes the variable, and later
 * started programs no longer get it. The tick counters are checked against Sleep.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include <windows.h>

#include "ScopedEnv.h"
#include "StartedProgramEnvironment.h"

namespace {

using testsupport::StartedProgramEnvironment;

TEST(EnvironmentTest, SetReadAndRemove) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"VQ_TEST_VAR", u"Z:\\程序\\dummy_cmd.exe"));
  // Programs started afterwards get it. The C environment, which libraries
  // read on any thread without a lock, is never written.
  EXPECT_EQ(StartedProgramEnvironment()["VQ_TEST_VAR"], "Z:\\程序\\dummy_cmd.exe");
  EXPECT_EQ(std::getenv("VQ_TEST_VAR"), nullptr);
  WCHAR buffer[64];
  // "Z:\程序\dummy_cmd.exe" is 19 UTF-16 units, so the fitting buffer gets 19, and the 5-unit or
  // null buffer is told 20.
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_TEST_VAR", buffer, 64), 19u);
  EXPECT_EQ(std::u16string(buffer), u"Z:\\程序\\dummy_cmd.exe");

  WCHAR small[5] = {u'#', u'#', u'#', u'#', u'#'};
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_TEST_VAR", small, 5), 20u);
  EXPECT_EQ(small[0], u'#');
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_TEST_VAR", nullptr, 0), 20u);

  ASSERT_TRUE(SetEnvironmentVariableW(u"VQ_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_TEST_VAR", buffer, 64), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  EXPECT_EQ(StartedProgramEnvironment().count("VQ_TEST_VAR"), 0u);
}

// What the process started with is read and handed on; a variable removed
// here reaches no program started afterwards.
TEST(EnvironmentTest, InheritedVariablesAreReadAndCanBeKeptFromStartedPrograms) {
  ScopedEnv env;
  env.Set("VQ_INHERITED", "from the start");
  env.Set("VQ_KEPT_BACK", "secret");
  WCHAR buffer[64];
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_INHERITED", buffer, 64), 14u);
  EXPECT_EQ(std::u16string(buffer), u"from the start");
  ASSERT_TRUE(SetEnvironmentVariableW(u"VQ_KEPT_BACK", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"VQ_KEPT_BACK", buffer, 64), 0u);
  std::map<std::string, std::string> variables = StartedProgramEnvironment();
  EXPECT_EQ(variables["VQ_INHERITED"], "from the start");
  EXPECT_EQ(variables.count("VQ_KEPT_BACK"), 0u);
  // Removing the variable through this layer leaves the process's C environment as it was.
  EXPECT_STREQ(std::getenv("VQ_KEPT_BACK"), "secret");
}

TEST(EnvironmentTest, BadNamesAreRefused) {
  EXPECT_FALSE(SetEnvironmentVariableW(nullptr, u"x"));
  EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
  // An empty name or one holding '=' is refused like a null one.
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
  WCHAR buffer[8];
  EXPECT_EQ(GetEnvironmentVariableW(nullptr, buffer, 8), 0u);
}

TEST(TimingTest, TickCountsFollowSleep) {
  DWORD start = GetTickCount();
  DWORD mmStart = timeGetTime();
  Sleep(30);
  // The DWORD subtraction wraps modulo 2^32, so the difference is right even if the counter
  // overflows during the sleep.
  EXPECT_GE(GetTickCount() - start, 30u);
  EXPECT_GE(timeGetTime() - mmStart, 30u);
}

}  // namespace
