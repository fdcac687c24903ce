/*
 * Tests the edition functions, which all work on shared globals. DeriveEditionCode sets
 * g_editionCode and the two picture names from markers in a folder path. EditionTitle maps a code
 * to a title. FillBookNameMaps fills the two name maps that LookupBookName and RebuildBookEntries
 * read, and LookupBookEntry reads the entries that a rebuild leaves. The fixture clears every map
 * and resets the edition before and after each test, so no test depends on another's leftovers.
 */
#include "Editions.h"

#include <gtest/gtest.h>

#include "BookSlot.h"

using DuiLib::CDuiString;

namespace {

class EditionsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The reset folder holds no marker, so the edition falls back to "by", the code a plain folder
  // gets.
  static void Reset() {
    g_serverToBookName.clear();
    g_bookToServerName.clear();
    g_bookEntries.clear();
    DeriveEditionCode(u"Z:\\opt\\by\\");
  }
};

TEST_F(EditionsTest, FolderMarkersDecideTheEditionInTheirOrder) {
  struct Case {
    LPCWSTR folder;
    LPCWSTR code;
  } cases[] = {
      {u"C:\\Courseware\\hjshuxue\\", u"hm"},
      {u"C:\\Courseware\\bedshuxue\\", u"dm"},
      {u"C:\\Courseware\\tbdefa\\", u"bd"},
      {u"C:\\tbdefa\\bedshuxue\\", u"dm"},   // "bedshuxue" is tested before "tbdefa"
      {u"C:\\x-hjshuxue-y\\app\\", u"hm"},   // a marker anywhere in the path
      {u"C:\\HJSHUXUE\\", u"by"},            // case-sensitive
      {u"C:\\HjShuXue\\", u"by"},
      {u"C:\\Program Files\\Velquin\\", u"by"},
  };
  for (const Case& c : cases) {
    DeriveEditionCode(c.folder);
    EXPECT_EQ(g_editionCode, c.code) << std::string(c.folder, c.folder + 20);
    // The picture names are rebuilt from the code on each derive: "hm" gives hm_color.jpg and
    // hm_black.jpg.
    EXPECT_EQ(g_colorPicture, CDuiString(c.code) + u"_color.jpg");
    EXPECT_EQ(g_blackPicture, CDuiString(c.code) + u"_black.jpg");
  }
}

TEST_F(EditionsTest, TitlesFollowTheCodeWithBdTestedFirst) {
  EXPECT_EQ(EditionTitle(u"by"), u"Lumio-语文");
  EXPECT_EQ(EditionTitle(u"hm"), u"Lumio-数学");
  EXPECT_EQ(EditionTitle(u"dm"), u"Lumio-数学");
  EXPECT_EQ(EditionTitle(u"bd"), u"Lumio-道德与法治");
  // "bddm" holds both "bd" and "dm" yet gets the "bd" title, so "bd" is checked before the math
  // codes; an empty code gets the same title as "by".
  EXPECT_EQ(EditionTitle(u"bddm"), u"Lumio-道德与法治");
  EXPECT_EQ(EditionTitle(u""), u"Lumio-语文");
}

TEST_F(EditionsTest, BookNameMapsAreInversesOfTwelvePairs) {
  // Server names are the code plus a two-digit number and book names use the plain number, so 9
  // pairs bd09 with book9 and 10 pairs bd10 with book10.
  FillBookNameMaps(BookNameMapForm::ServerToBook, u"bd", 12);
  FillBookNameMaps(BookNameMapForm::BookToServer, u"bd", 12);
  ASSERT_EQ(g_serverToBookName.size(), 12u);
  ASSERT_EQ(g_bookToServerName.size(), 12u);
  EXPECT_EQ(g_serverToBookName[u"bd01"], u"book1");
  EXPECT_EQ(g_serverToBookName[u"bd09"], u"book9");
  EXPECT_EQ(g_serverToBookName[u"bd10"], u"book10");
  EXPECT_EQ(g_serverToBookName[u"bd12"], u"book12");
  for (const auto& [server, book] : g_serverToBookName) EXPECT_EQ(g_bookToServerName[book], server);
  // A second fill keeps what is there.
  FillBookNameMaps(BookNameMapForm::ServerToBook, u"by", 12);
  // The "by" fill adds its 12 pairs beside the 12 "bd" ones instead of clearing the map.
  EXPECT_EQ(g_serverToBookName.size(), 24u);
  EXPECT_EQ(g_serverToBookName[u"bd01"], u"book1");
}

TEST_F(EditionsTest, LookupsNeverAddEntries) {
  FillBookNameMaps(BookNameMapForm::ServerToBook, u"by", 12);
  EXPECT_EQ(LookupBookName(u"by07"), u"book7");
  EXPECT_EQ(LookupBookName(u"by13"), u"");
  EXPECT_EQ(LookupBookName(u""), u"");
  EXPECT_EQ(LookupBookName(u"BY07"), u"");
  // The size check after the misses shows that a failed lookup adds nothing to the map, unlike the
  // operator[] reads in the test above.
  EXPECT_EQ(g_serverToBookName.size(), 12u);
  // Entries exist only after RebuildBookEntries, so even a known book has none yet.
  EXPECT_EQ(LookupBookEntry(u"book7"), nullptr);
  EXPECT_TRUE(g_bookEntries.empty());
}

TEST_F(EditionsTest, BookEntriesFollowTheNewestList) {
  FillBookNameMaps(BookNameMapForm::ServerToBook, u"by", 12);
  std::vector<BookInfo> first(2);
  first[0].name = u"by03";
  first[1].name = u"xx99";
  // Each BookInfo is keyed by the book name that its server name maps to; "xx99" maps to nothing
  // and is dropped, which leaves one entry.
  RebuildBookEntries(first);
  // The entry is the address of the element passed in, so the vector must outlive any use of the
  // entry.
  EXPECT_EQ(LookupBookEntry(u"book3"), &first[0]);
  EXPECT_EQ(g_bookEntries.size(), 1u);

  std::vector<BookInfo> second(1);
  second[0].name = u"by12";
  RebuildBookEntries(second);
  // A rebuild drops every entry that is missing from the newer list.
  EXPECT_EQ(LookupBookEntry(u"book3"), nullptr);
  EXPECT_EQ(LookupBookEntry(u"book12"), &second[0]);
  EXPECT_EQ(BookSlot::FromBook(u"book12")->ItemName(), u"download12");
  EXPECT_EQ(BookSlot::FromBook(u"book7")->ItemName(), u"download7");
}

}  // namespace
