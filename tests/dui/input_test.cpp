/*
 * Checks mouse and keyboard handling of the framework's controls with no window at all. Each test
 * feeds raw message numbers to a paint manager's MessageHandler, directly or through the Click
 * helper, then checks the notifications a recorder collected and the state of the controls. The
 * fixture builds the shared skin at 400 by 300 and clears whatever the recorder saw during
 * building and the first render, so counts start at zero. Some tests build small dialogs of their
 * own from inline markup, and the last test exercises notify-pump message maps directly.
 */
#include <gtest/gtest.h>

#include "dui/UIlib.h"
#include "test_skin.h"

using namespace DuiLib;
using dui_test::Centre;
using dui_test::Click;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDialogBuilder builder;
    pm.AttachDialog(builder.Create(dui_test::kSkin, nullptr, nullptr, &pm));
    pm.AddNotifier(&recorder);
    pm.Render(400, 300);
    recorder.entries.clear();
  }
  // Sends a message with the key as wParam and an lParam of 0.
  void Key(UINT msg, WPARAM key) {
    LRESULT res = 0;
    pm.MessageHandler(msg, key, 0, res);
  }
  void Type(const std::u16string& text) {
    // One character message per UTF-16 unit.
    for (char16_t c : text) Key(0x0102, c);  // WM_CHAR
  }

  CPaintManagerUI pm;
  dui_test::Recorder recorder;
};

}  // namespace

TEST_F(InputTest, ClickOnAButtonRectangleNotifiesThatButton) {
  struct Case {
    POINT at;
    const char16_t* expected;
  } cases[] = {
      {{120, 20}, u"ok"}, {{300, 20}, u"cancel"}, {{40, 180}, u"floater"}, {{30, 20}, nullptr},
  };
  for (const Case& c : cases) {
    recorder.entries.clear();
    Click(pm, c.at.x, c.at.y);
    int clicks = 0;
    // Counts click entries from every sender, so each hit must notify exactly one control; at
    // (30,20) no control may notify.
    for (const auto& e : recorder.entries) clicks += e.type == u"click";
    if (c.expected) {
      EXPECT_EQ(recorder.Count(u"click", c.expected), 1) << c.at.x << "," << c.at.y;
      EXPECT_EQ(clicks, 1);
    } else {
      EXPECT_EQ(clicks, 0);
    }
  }
}

TEST_F(InputTest, ReleasingOutsideThePressedButtonIsNoClick) {
  LRESULT res = 0;
  // 0x0201 is a left-button press on ok, 0x0200 a move to cancel and 0x0202 the release there; a
  // press and release on different buttons notify neither.
  pm.MessageHandler(0x0201, 1, MAKELPARAM(120, 20), res);
  pm.MessageHandler(0x0200, 1, MAKELPARAM(300, 20), res);
  pm.MessageHandler(0x0202, 0, MAKELPARAM(300, 20), res);
  EXPECT_EQ(recorder.Count(u"click", u"ok"), 0);
  EXPECT_EQ(recorder.Count(u"click", u"cancel"), 0);
}

TEST_F(InputTest, HiddenAndDisabledButtonsTakeNoClicks) {
  pm.FindControl(u"ok")->SetEnabled(false);
  Click(pm, 120, 20);
  pm.FindControl(u"floater")->SetVisible(false);
  // Rendered again after hiding the floater, before clicking where it stood.
  pm.Render(400, 300);
  Click(pm, 40, 180);
  EXPECT_EQ(recorder.Count(u"click", u"ok"), 0);
  EXPECT_EQ(recorder.Count(u"click", u"floater"), 0);
}

TEST_F(InputTest, HoverFollowsThePointer) {
  auto* ok = static_cast<CButtonUI*>(pm.FindControl(u"ok"));
  LRESULT res = 0;
  // A bare mouse move (0x0200) with no button held.
  pm.MessageHandler(0x0200, 0, MAKELPARAM(120, 20), res);
  EXPECT_TRUE(ok->GetButtonState() & UISTATE_HOT);
  pm.MessageHandler(0x0200, 0, MAKELPARAM(300, 20), res);
  EXPECT_FALSE(ok->GetButtonState() & UISTATE_HOT);
}

TEST_F(InputTest, TypingIntoAnEdit) {
  auto* edit = static_cast<CEditUI*>(pm.FindControl(u"edit"));
  POINT at = Centre(edit);
  Click(pm, at.x, at.y);
  EXPECT_EQ(pm.GetFocus(), edit);
  Type(u"teacher 01");
  EXPECT_EQ(edit->GetText(), CDuiString(u"teacher 01"));
  // Backspace removes "1", leaving "teacher 0"; Home and "李" then give "李teacher 0", and Delete
  // takes the "t".
  Key(0x0100, 0x08);  // backspace
  Key(0x0100, 0x24);  // home
  Type(u"李");
  Key(0x0100, 0x2E);  // delete removes the "t" after the caret
  EXPECT_EQ(edit->GetText(), CDuiString(u"李eacher 0"));
  // Ten typed characters, "李", one Backspace and one Delete make 13 changes; Home changes no text.
  EXPECT_EQ(recorder.Count(u"textchanged", u"edit"), 13);
  // 0x0D is Enter, sent as a key-down.
  Key(0x0100, 0x0D);
  EXPECT_EQ(recorder.Count(u"return", u"edit"), 1);
  // Control characters are no text; the length limit holds.
  Key(0x0102, 0x09);
  // The text is already nine characters long ("李eacher 0"), so a limit of 9 leaves no room for the
  // "x".
  edit->SetMaxChar(9);
  Type(u"x");
  EXPECT_EQ(edit->GetText(), CDuiString(u"李eacher 0"));
  // Leaving the field tells it.
  Click(pm, 120, 20);
  EXPECT_EQ(recorder.Count(u"killfocus", u"edit"), 1);
  // With the focus on the button, typed characters reach no edit.
  Type(u"y");
  EXPECT_EQ(edit->GetText(), CDuiString(u"李eacher 0"));
}

TEST_F(InputTest, PasswordModeKeepsTheTypedText) {
  auto* edit = static_cast<CEditUI*>(pm.FindControl(u"edit"));
  edit->SetPasswordMode(true);
  edit->SetFocus();
  // The space is kept in the stored text, although the field shows it masked.
  Type(u"pa ss");
  EXPECT_EQ(edit->GetText(), CDuiString(u"pa ss"));
  // Painting the field in password mode still yields a frame.
  EXPECT_NE(pm.Render(400, 300), nullptr);
}

TEST_F(InputTest, CheckBoxTogglesAndSetCheckNotifies) {
  auto* check = static_cast<CCheckBoxUI*>(pm.FindControl(u"check"));
  POINT at = Centre(check);
  Click(pm, at.x, at.y);
  EXPECT_TRUE(check->GetCheck());
  Click(pm, at.x, at.y);
  EXPECT_FALSE(check->GetCheck());
  EXPECT_EQ(recorder.Count(u"selectchanged", u"check"), 2);
  EXPECT_EQ(recorder.Count(u"click", u"check"), 2);
  check->SetCheck(true);
  EXPECT_EQ(recorder.Count(u"selectchanged", u"check"), 3);
  // A second set to the same value notifies nothing, and a false second argument sets the value
  // silently, so the count stays at 3.
  check->SetCheck(true);  // no change, no notification
  check->SetCheck(false, false);
  EXPECT_EQ(recorder.Count(u"selectchanged", u"check"), 3);
  EXPECT_FALSE(check->GetCheck());
}

TEST_F(InputTest, OptionsOfAGroupSelectOneAnother) {
  CPaintManagerUI group;
  CDialogBuilder builder;
  group.AttachDialog(builder.Create(
      u"<Window size='200,40'><HorizontalLayout><Option name='a' group='g' selected='true'/>"
      u"<Option name='b' group='g'/></HorizontalLayout></Window>",
      nullptr, nullptr, &group));
  group.Render(200, 40);
  // The click lands on b; selecting it clears a, the other member of group g.
  Click(group, 150, 20);
  EXPECT_FALSE(static_cast<COptionUI*>(group.FindControl(u"a"))->IsSelected());
  EXPECT_TRUE(static_cast<COptionUI*>(group.FindControl(u"b"))->IsSelected());
}

TEST_F(InputTest, MenuEntriesSendItemClick) {
  CPaintManagerUI menu;
  dui_test::Recorder seen;
  CDialogBuilder builder;
  menu.AttachDialog(builder.Create(
      u"<Window size='150,64'><VerticalLayout><ListLabelElement name='help' text='帮助' height='32'/>"
      u"<ListLabelElement name='exit' text='退出' height='32'/></VerticalLayout></Window>",
      nullptr, nullptr, &menu));
  menu.AddNotifier(&seen);
  menu.Render(150, 64);
  // The entries are 32 high in a vertical layout, so y 48 falls in the second, "exit".
  Click(menu, 70, 48);
  EXPECT_EQ(seen.Count(u"itemclick", u"exit"), 1);
  EXPECT_EQ(seen.Count(u"itemclick", u"help"), 0);
  // List entries report itemclick only, never a plain click.
  EXPECT_EQ(seen.Count(u"click", u"exit"), 0);
}

TEST_F(InputTest, ClickOnALinkSendsLinkWithItsIndex) {
  auto* info = static_cast<CTextUI*>(pm.FindControl(u"info"));
  ASSERT_EQ(info->GetLinkCount(), 1);
  EXPECT_EQ(*info->GetLinkContent(0), CDuiString(u"http://127.0.0.1/help"));
  EXPECT_EQ(info->GetLinkContent(1), nullptr);
  const RECT& rc = info->GetPos();
  // Six pixels in from the left edge falls inside the link text at the start of the label.
  Click(pm, rc.left + 6, rc.top + 8);
  ASSERT_EQ(recorder.Count(u"link", u"info"), 1);
  // wParam carries the index of the link that was clicked.
  EXPECT_EQ(recorder.entries.back().wParam, 0u);
  // Plain text beside the link is no link.
  Click(pm, rc.left + 150, rc.top + 8);
  EXPECT_EQ(recorder.Count(u"link", u"info"), 1);
}

TEST_F(InputTest, WindowInitComesOnceWithTheFirstLayout) {
  CPaintManagerUI fresh;
  dui_test::Recorder seen;
  CDialogBuilder builder;
  fresh.AttachDialog(builder.Create(dui_test::kSkin, nullptr, nullptr, &fresh));
  fresh.AddNotifier(&seen);
  // Three renders, one of them at a new size, must still give one windowinit.
  fresh.Render(400, 300);
  fresh.Render(400, 300);
  fresh.Render(500, 300);
  EXPECT_EQ(seen.Count(u"windowinit", u"root"), 1);
}

namespace {

class PumpBase : public CNotifyPump {
 public:
  void OnClick(TNotifyUI&) { ++baseClicks; }
  void OnLink(TNotifyUI&) { ++links; }
  int baseClicks = 0;
  int links = 0;
  DUI_DECLARE_MESSAGE_MAP()
};
DUI_BEGIN_MESSAGE_MAP(PumpBase, CNotifyPump)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_ON_MSGTYPE(DUI_MSGTYPE_LINK, OnLink)
DUI_END_MESSAGE_MAP()

class PumpDerived : public PumpBase {
 public:
  void OnOk(TNotifyUI&) { ++okClicks; }
  int okClicks = 0;
  DUI_DECLARE_MESSAGE_MAP()
};
// A click from "ok" goes to OnOk; every other message falls through to PumpBase's map.
DUI_BEGIN_MESSAGE_MAP(PumpDerived, PumpBase)
DUI_ON_CLICK_CTRNAME(u"ok", OnOk)
DUI_END_MESSAGE_MAP()

}  // namespace

TEST_F(InputTest, MessageMapsRouteByTypeAndNameAndFallBackToTheBase) {
  PumpDerived pump;
  TNotifyUI msg;
  msg.sType = DUI_MSGTYPE_CLICK;
  msg.pSender = pm.FindControl(u"ok");
  pump.NotifyPump(msg);
  msg.pSender = pm.FindControl(u"cancel");
  pump.NotifyPump(msg);
  msg.sType = DUI_MSGTYPE_LINK;
  pump.NotifyPump(msg);
  msg.sType = u"nothing";
  // A type that neither map lists finds no entry, and LoopDispatch returns false.
  EXPECT_FALSE(pump.LoopDispatch(msg));
  EXPECT_EQ(pump.okClicks, 1);
  // The click on ok was taken by the derived entry alone, so the base counted only the click on
  // cancel.
  EXPECT_EQ(pump.baseClicks, 1);
  EXPECT_EQ(pump.links, 1);
}
