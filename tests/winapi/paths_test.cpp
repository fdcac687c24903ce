/*
 * Checks that Windows paths on drive Z: map to POSIX paths and back, with separators of either
 * kind accepted. It also checks that other drives and UNC paths are refused, and that ANSI bytes
 * are read in the ANSI code page.
 */
#include <gtest/gtest.h>

#include <windows.h>

namespace {

struct PathCase {
  std::u16string windows;
  std::string posix;
};

// A bare "Z:" maps to "/", and a lowercase drive letter is accepted. Relative and already-POSIX
// paths only have their separators turned.
TEST(PathsTest, WindowsToPosixTable) {
  const PathCase cases[] = {
      {u"Z:\\opt\\vq\\Velquin.exe", "/opt/vq/Velquin.exe"},
      {u"Z:\\", "/"},
      {u"Z:", "/"},
      {u"z:/tmp/a b/", "/tmp/a b/"},
      {u"Z:\\tmp/mixed\\sep", "/tmp/mixed/sep"},
      {u"Z:\\课件\\书 1", "/课件/书 1"},
      {u"relative\\dir\\", "relative/dir/"},
      {u"/already/posix", "/already/posix"},
  };
  for (const auto& c : cases) EXPECT_EQ(winapi::PosixPath(c.windows), c.posix);
}

TEST(PathsTest, PosixToWindowsTable) {
  const PathCase cases[] = {
      {u"Z:\\opt\\vq\\Velquin.exe", "/opt/vq/Velquin.exe"},
      {u"Z:\\", "/"},
      {u"Z:\\tmp\\a b\\", "/tmp/a b/"},
      {u"Z:\\课件", "/课件"},
      {u"rel\\x", "rel/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(winapi::WindowsPath(c.posix), c.windows);
}

// "Zebra" starts with Z but has no colon, so it is no drive path.
TEST(PathsTest, OtherDrivesAndUncDoNotMap) {
  std::string out;
  EXPECT_FALSE(winapi::ToPosixPath(u"C:\\Windows", out));
  EXPECT_FALSE(winapi::ToPosixPath(u"\\\\server\\share", out));
  EXPECT_FALSE(winapi::IsMappedDrivePath(u"Zebra"));
  EXPECT_TRUE(winapi::IsMappedDrivePath(u"Z:\\x"));
}

// The two bytes after the drive prefix must come out as the single character of the expected path.
TEST(PathsTest, AnsiPathsAreReadInTheAnsiCodePage) {
  EXPECT_EQ(winapi::PosixPathFromAnsi("Z:\\\xCA\xE9"), "/书");
}

}  // namespace
