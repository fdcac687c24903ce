// A book position's names: which texts name one, and what each name is.
#include <gtest/gtest.h>

#include "BookSlot.h"

using DuiLib::CDuiString;

TEST(BookSlot, NamesOfAPosition) {
  std::optional<BookSlot> slot = BookSlot::FromItem(u"download12");
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->Number(), 12);
  EXPECT_EQ(slot->Index(), 11);
  EXPECT_EQ(slot->ItemName(), CDuiString(u"download12"));
  EXPECT_EQ(slot->BookName(), CDuiString(u"book12"));
  EXPECT_EQ(slot->Name(u"waiting"), CDuiString(u"waiting12"));
  EXPECT_EQ(slot->ServerName(u"hm"), CDuiString(u"hm12"));
  EXPECT_EQ(BookSlot::FromBook(u"book3")->ServerName(u"by"), CDuiString(u"by03"));
  EXPECT_EQ(slot->CacheFolder(u"Z:\\opt\\vq\\"), CDuiString(u"Z:\\opt\\vq\\MyCaChe\\book12"));
  EXPECT_EQ(slot->ArchivePath(u"Z:\\opt\\vq\\", "/opt/vq/KJ_DowndLoads/by12.7z"),
            CDuiString(u"Z:\\opt\\vq\\KJ_DowndLoads\\by12.7z"));
  // A path without "/" is the file name itself.
  EXPECT_EQ(slot->ArchivePath(u"Z:\\vq\\", "by12.7z"),
            CDuiString(u"Z:\\vq\\KJ_DowndLoads\\by12.7z"));

  auto all = BookSlot::All();
  for (int k = 0; k < kBookCount; ++k) {
    EXPECT_EQ(all[k].Number(), k + 1);
    EXPECT_EQ(BookSlot::FromName(all[k].Name(u"levl"), u"levl"), all[k]);
  }
}

// Only the names the grid writes: the prefix at the start, then 1 ... 12 as
// written, nothing after.
TEST(BookSlot, TextsThatNameNoPosition) {
  for (const char16_t* name :
       {u"download", u"download0", u"download13", u"download03", u"downloaded3", u"download1x",
        u"download-1", u"download100", u"xdownload1", u"book1", u""}) {
    EXPECT_FALSE(BookSlot::FromItem(name)) << CDuiString(name).GetLength();
  }
  EXPECT_FALSE(BookSlot::FromBook(u"bookTitle"));
  EXPECT_FALSE(BookSlot::FromNumberText(u"+1"));
  EXPECT_EQ(BookSlot::FromNumberText(u"10")->Number(), 10);
}
