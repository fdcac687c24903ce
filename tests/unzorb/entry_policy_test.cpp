/*
 * Table tests of unzorb::RelativeEntryPath. Names inside the folder come back with slashes for
 * backslashes and with "." and empty parts dropped; absolute names, names with a drive, and names
 * climbing out through ".." give no value.
 */
#include <gtest/gtest.h>

#include "EntryPolicy.h"

using unzorb::RelativeEntryPath;

TEST(EntryPolicy, NamesInsideTheFolderAreKeptCleaned) {
  struct Case {
    const char* name;
    const char* relative;
  } cases[] = {
      {"a.txt", "a.txt"},
      {"Default/Cache/index", "Default/Cache/index"},
      {"Default\\Cache\\index", "Default/Cache/index"},
      {"./a//b/./c", "a/b/c"},
      {"第一 册/封 面.png", "第一 册/封 面.png"},
      {"..a/b..", "..a/b.."},
      {".", ""},
  };
  for (const auto& c : cases) {
    auto relative = RelativeEntryPath(c.name);
    ASSERT_TRUE(relative.has_value()) << c.name;
    EXPECT_EQ(*relative, c.relative) << c.name;
  }
}

TEST(EntryPolicy, NamesLeavingTheFolderAreRefused) {
  // "a/.." is refused although it ends at the folder itself, while "." gives the empty path.
  for (const char* name : {"/etc/passwd", "\\evil", "../evil", "a/../../evil", "a/..", "..\\evil",
                           "a\\..\\..\\evil", "C:\\evil", "c:evil", ".."}) {
    EXPECT_FALSE(RelativeEntryPath(name).has_value()) << name;
  }
}
