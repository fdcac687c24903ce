#include <gtest/gtest.h>

#include "EntryPolicy.h"

using unzorb::LinkTargetStaysInside;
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
  for (const char* name : {"/etc/passwd", "\\evil", "../evil", "a/../../evil", "a/..", "..\\evil",
                           "a\\..\\..\\evil", "C:\\evil", "c:evil", ".."}) {
    EXPECT_FALSE(RelativeEntryPath(name).has_value()) << name;
  }
}

TEST(EntryPolicy, LinkTargetsAreJudgedFromTheLinksFolder) {
  struct Case {
    const char* link;
    const char* target;
    bool inside;
  } cases[] = {
      {"l", "a/b", true},        {"d/l", "../a", true},       {"d/e/l", "../../a", true},
      {"d/l", "..", true},       {"l", "..", false},          {"d/l", "../../a", false},
      {"l", "a/../../b", false}, {"l", "/etc/passwd", false}, {"l", "C:\\Windows", false},
      {"l", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkTargetStaysInside(c.link, c.target), c.inside) << c.link << " -> " << c.target;
  }
}
