/*
 * Tests how CDialogBuilder turns XML into controls and how CPaintManagerUI lays them out and finds
 * them. Most tests use dui_test::kSkin through BuiltSkin, which builds, attaches and renders it
 * once at 400 by 300 so every control has a position; the others build small skins of their own.
 * Positions are checked as whole rectangles through ExpectRect. Lookups are checked by name, by
 * point and by parent.
 */
#include <gtest/gtest.h>

#include "dui/UIlib.h"
#include "test_skin.h"
#include "winapi/text.h"

using namespace DuiLib;

namespace {

struct BuiltSkin {
  BuiltSkin() {
    CDialogBuilder builder;
    // root is set in the constructor body, after member initialisation, so its nullptr default
    // remains only if Create fails.
    root = builder.Create(dui_test::kSkin, nullptr, nullptr, &pm);
    pm.AttachDialog(root);
    pm.Render(400, 300);
  }
  CPaintManagerUI pm;
  CControlUI* root = nullptr;
};

// ASSERT_NE returns from this helper only, not from the calling test, so a missing control skips
// the comparisons and the test goes on. The UTF-8 name tagged onto each failure tells the controls
// apart.
void ExpectRect(CControlUI* control, RECT expected) {
  ASSERT_NE(control, nullptr);
  const RECT& rc = control->GetPos();
  std::string name = winapi::ToUtf8(control->GetName().str());
  EXPECT_EQ(rc.left, expected.left) << name;
  EXPECT_EQ(rc.top, expected.top) << name;
  EXPECT_EQ(rc.right, expected.right) << name;
  EXPECT_EQ(rc.bottom, expected.bottom) << name;
}

}  // namespace

TEST(SkinTest, NestedLayoutsPlaceEveryControl) {
  BuiltSkin skin;
  ASSERT_NE(skin.root, nullptr);
  EXPECT_EQ(skin.pm.GetInitSize().cx, 400);
  EXPECT_EQ(skin.pm.GetInitSize().cy, 300);
  ExpectRect(skin.pm.FindControl(u"root"), {0, 0, 400, 300});
  // The top row is 40 high. title takes its 100, ok the next 80, and cancel, having no width,
  // takes the remaining 220.
  ExpectRect(skin.pm.FindControl(u"title"), {0, 0, 100, 40});
  ExpectRect(skin.pm.FindControl(u"ok"), {100, 0, 180, 40});
  ExpectRect(skin.pm.FindControl(u"cancel"), {180, 0, 400, 40});
  // The body's inset is 10 on every side; fixed heights first, the rest to the box.
  ExpectRect(skin.pm.FindControl(u"edit"), {10, 50, 390, 80});
  ExpectRect(skin.pm.FindControl(u"check"), {10, 80, 390, 104});
  ExpectRect(skin.pm.FindControl(u"info"), {10, 104, 390, 144});
  // The body spans y 40 to 300, which is 50 to 290 inside its inset. edit 30, check 24 and info 40
  // stack from 50 to 144, and box gets the last 146.
  ExpectRect(skin.pm.FindControl(u"box"), {10, 144, 390, 290});
  // A floating control stands at its pos relative to its parent.
  ExpectRect(skin.pm.FindControl(u"floater"), {30, 174, 84, 196});
}

TEST(SkinTest, MissingNamesGiveNullAndClassesAreKept) {
  BuiltSkin skin;
  EXPECT_EQ(skin.pm.FindControl(u"MessageText"), nullptr);
  EXPECT_EQ(skin.pm.FindControl(u""), nullptr);
  // The search covers only the given control's descendants: edit lies under body, not under top.
  EXPECT_EQ(skin.pm.FindSubControlByName(skin.pm.FindControl(u"top"), u"edit"), nullptr);
  EXPECT_EQ(skin.pm.FindSubControlByName(skin.pm.FindControl(u"body"), u"edit"),
            skin.pm.FindControl(u"edit"));
  // A CheckBox answers both the checkbox and the button interface; a Label answers neither.
  EXPECT_NE(skin.pm.FindControl(u"check")->GetInterface(DUI_CTR_CHECKBOX), nullptr);
  EXPECT_NE(skin.pm.FindControl(u"check")->GetInterface(DUI_CTR_BUTTON), nullptr);
  EXPECT_EQ(skin.pm.FindControl(u"title")->GetInterface(DUI_CTR_BUTTON), nullptr);
  // Defaults of the class apply before the element's own attributes.
  auto* ok = static_cast<CButtonUI*>(skin.pm.FindControl(u"ok"));
  // ok sets no textcolor itself, so this value comes from the Button default.
  EXPECT_EQ(ok->GetTextColor(), 0xFF112233u);
  EXPECT_EQ(skin.pm.GetFontInfo(1)->iSize, 20);
  EXPECT_TRUE(skin.pm.GetFontInfo(1)->bBold);
}

TEST(SkinTest, UnreadableSkinsGiveNull) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  // A path to a file that does not exist. It also leaves an error message behind.
  EXPECT_EQ(builder.Create(u"Z:\\no\\such\\skin.xml", nullptr, nullptr, &pm), nullptr);
  EXPECT_FALSE(builder.GetLastErrorMessage().IsEmpty());
  // The closing tag does not match, so the XML fails to parse.
  EXPECT_EQ(builder.Create(u"<Window><VerticalLayout></Window>", nullptr, nullptr, &pm), nullptr);
}

TEST(SkinTest, UnknownElementsGoToTheCallback) {
  struct Callback : IDialogBuilderCallback {
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
      // Every class name the builder does not know is recorded, in document order.
      asked.push_back(pstrClass);
      return CDuiString(pstrClass) == u"Cover" ? new CButtonUI : nullptr;
    }
    std::vector<std::u16string> asked;
  } callback;
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      u"<Window size='100,100'><HorizontalLayout><Cover name='c'/><Mystery name='m'/>"
      u"</HorizontalLayout></Window>",
      nullptr, &callback, &pm);
  pm.AttachDialog(root);
  EXPECT_NE(pm.FindControl(u"c"), nullptr);
  // The callback gave nullptr for Mystery, so no control named m exists.
  EXPECT_EQ(pm.FindControl(u"m"), nullptr);
  EXPECT_EQ(callback.asked, (std::vector<std::u16string>{u"Cover", u"Mystery"}));
}

TEST(SkinTest, FloatingSetPosIsRelativeToTheParentAndSurvivesLayout) {
  BuiltSkin skin;
  CControlUI* floater = skin.pm.FindControl(u"floater");
  floater->SetPos(RECT{100, 7, 154, 29});
  // Relative to box at (10, 144): 100 + 10 = 110 and 7 + 144 = 151.
  ExpectRect(floater, {110, 151, 164, 173});
  // A full layout pass keeps the floating position rather than resetting it from the skin's pos.
  skin.pm.NeedUpdate();
  skin.pm.Render(400, 300);
  ExpectRect(floater, {110, 151, 164, 173});
}

TEST(SkinTest, HiddenControlsGiveTheirSpaceAway) {
  BuiltSkin skin;
  skin.pm.FindControl(u"check")->SetVisible(false);
  skin.pm.Render(400, 300);
  // info moves up into check's 24 rows, from 104 to 80, keeping its height of 40.
  ExpectRect(skin.pm.FindControl(u"info"), {10, 80, 390, 120});
  // Hit testing by point follows the new layout.
  EXPECT_EQ(skin.pm.FindControl(dui_test::Centre(skin.pm.FindControl(u"info"))), skin.pm.FindControl(u"info"));
}

TEST(SkinTest, TileLayoutMakesRowsOfColumns) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      u"<Window size='420,300'><TileLayout columns='4' itemsize='100,90' childpadding='5'>"
      u"<Button name='b1'/><Button name='b2'/><Button name='b3'/><Button name='b4'/>"
      u"<Button name='b5' width='60' height='40'/></TileLayout></Window>",
      nullptr, nullptr, &pm);
  pm.AttachDialog(root);
  pm.Render(420, 300);
  ExpectRect(pm.FindControl(u"b1"), {0, 0, 100, 90});
  // Columns are 100 wide with 5 between them, so b4 in column 3 starts at 3 * 105 = 315.
  ExpectRect(pm.FindControl(u"b4"), {315, 0, 415, 90});
  // b5 opens the second row at 90 + 5 = 95. Its fixed 60 x 40 size is centred across its 100-wide
  // cell (20 to 80) and placed at the cell's top.
  ExpectRect(pm.FindControl(u"b5"), {20, 95, 80, 135});
}
