// The editing keys of the edit control, each pressed as the program's message
// loop sees it: the key with its modifiers, then the character that
// TranslateMessage makes of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dui/UIlib.h"
#include "test_skin.h"
#include "winapi/input.h"

using namespace DuiLib;

namespace {

// Drives an edit control through scripted key presses delivered the way a message loop would
// deliver them. Each test builds the shared test skin into a paint manager, renders it at 400 by
// 300 and focuses the control named "edit". Run walks a list of steps: it sets the Control and
// Shift state before each step and clears it after. Deliver hands a key-down to the manager, then
// pumps whatever TranslateMessage queued, so each character message follows its key. Text is put
// on the clipboard through the edit itself, and TearDown releases both modifiers so no key stays
// held into the next test.
enum Modifier { kNone = 0, kCtrl = 1, kShift = 2 };

// One step: a key with modifiers, or text typed.
struct Step {
  // A bit set of Modifier values, combined with OR.
  int modifiers;
  WPARAM key;
  // When this is non-empty the step types it and key is ignored; Type therefore leaves key at 0.
  std::u16string text;
};

Step Press(WPARAM key, int modifiers = kNone) { return Step{modifiers, key, u""}; }
Step Type(std::u16string text) { return Step{kNone, 0, std::move(text)}; }

class EditKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDialogBuilder builder;
    pm.AttachDialog(builder.Create(dui_test::kSkin, nullptr, nullptr, &pm));
    // The dialog is laid out once by rendering at 400 by 300 before the edit takes the focus.
    pm.Render(400, 300);
    edit = static_cast<CEditUI*>(pm.FindControl(u"edit"));
    edit->SetFocus();
  }
  void TearDown() override { Modifiers(kNone); }

  // Each call sets both keys, so kNone releases Control and Shift together.
  static void Modifiers(int modifiers) {
    winapi::SetKeyState(VK_CONTROL, modifiers & kCtrl);
    winapi::SetKeyState(VK_SHIFT, modifiers & kShift);
  }

  // The key goes to the manager, then whatever TranslateMessage queued.
  void Deliver(UINT message, WPARAM wParam) {
    LRESULT result = 0;
    // The same message in MSG form, which is what TranslateMessage takes; it has no window.
    MSG msg{nullptr, message, wParam, 0, 0, POINT{0, 0}};
    pm.MessageHandler(message, wParam, 0, result);
    // Only a key-down can become a character, so every other message stops here.
    if (message != WM_KEYDOWN) return;
    ::TranslateMessage(&msg);
    MSG made{};
    // Drains the thread's whole queue, passing each message on with its own lParam.
    while (PeekMessageW(&made, nullptr, 0, 0, PM_REMOVE))
      pm.MessageHandler(made.message, made.wParam, made.lParam, result);
  }

  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      Modifiers(step.modifiers);
      if (step.text.empty()) {
        Deliver(WM_KEYDOWN, step.key);
      } else {
        for (char16_t ch : step.text) {
          // Virtual-key codes of letters are the uppercase ASCII codes, so 'b' is sent as 'B'; an
          // uppercase letter keeps its code and gets Shift on the next line.
          WPARAM key = ch >= u'a' && ch <= u'z' ? ch - u'a' + 'A' : ch;
          if (ch >= u'A' && ch <= u'Z') Modifiers(kShift);
          // Letters and space go through key-down and translation; anything else, such as '-' or
          // '李', arrives as a ready character.
          if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u' ')
            Deliver(WM_KEYDOWN, key);
          else
            Deliver(WM_CHAR, ch);  // as an input method gives it
          // Released after each character so the Shift of a capital does not reach the next one.
          Modifiers(kNone);
        }
      }
      Modifiers(kNone);
    }
  }

  // Puts text on the clipboard as a user would: selected and copied.
  void OnClipboard(const std::u16string& text) {
    // This replaces the edit's text, so callers set their own text afterwards.
    edit->SetText(text.c_str());
    Run({Press('A', kCtrl), Press('C', kCtrl)});
  }

  CPaintManagerUI pm;
  CEditUI* edit = nullptr;
};

}  // namespace

TEST_F(EditKeysTest, EditingKeysChangeTheTextAsInANativeField) {
  // Each case is traced from its start text with the caret at its end; for Shift+Home, Left puts
  // the caret before "d", Shift+Home selects "abc" and typing Z replaces it, leaving "Zd".
  struct Case {
    const char* what;
    std::u16string start;
    std::vector<Step> steps;
    std::u16string expected;
  } cases[] = {
      {"Ctrl+A then typing replaces the text", u"teacher", {Press('A', kCtrl), Type(u"X")}, u"X"},
      {"Ctrl+A then Backspace empties it", u"teacher", {Press('A', kCtrl), Press(VK_BACK)}, u""},
      {"Ctrl+A then Delete empties it", u"teacher", {Press('A', kCtrl), Press(VK_DELETE)}, u""},
      {"Home then typing inserts at the start", u"abc", {Press(VK_HOME), Type(u"X")}, u"Xabc"},
      {"End after Home types at the end",
       u"abc",
       {Press(VK_HOME), Press(VK_END), Type(u"X")},
       u"abcX"},
      {"Delete takes the character after the caret",
       u"abcd",
       {Press(VK_HOME), Press(VK_DELETE)},
       u"bcd"},
      {"Shift+Left twice selects two, Backspace takes them",
       u"abcd",
       {Press(VK_LEFT, kShift), Press(VK_LEFT, kShift), Press(VK_BACK)},
       u"ab"},
      {"Shift+Home selects to the start, typing replaces it",
       u"abcd",
       {Press(VK_LEFT), Press(VK_HOME, kShift), Type(u"Z")},
       u"Zd"},
      {"Shift+End selects to the end",
       u"abcd",
       {Press(VK_HOME), Press(VK_RIGHT), Press(VK_END, kShift), Type(u"Z")},
       u"aZ"},
      {"Shift+Right selects, Shift+Left gives some back",
       u"abcd",
       {Press(VK_HOME), Press(VK_RIGHT, kShift), Press(VK_RIGHT, kShift), Press(VK_RIGHT, kShift),
        Press(VK_LEFT, kShift), Type(u"-")},
       u"-cd"},
      {"Left ends a selection at its start",
       u"abcd",
       {Press('A', kCtrl), Press(VK_LEFT), Type(u"X")},
       u"Xabcd"},
      {"Right ends a selection at its end",
       u"abcd",
       {Press('A', kCtrl), Press(VK_RIGHT), Type(u"X")},
       u"abcdX"},
      {"Ctrl+C and Ctrl+V copy the selection",
       u"ab",
       {Press('A', kCtrl), Press('C', kCtrl), Press(VK_END), Press('V', kCtrl)},
       u"abab"},
      {"Ctrl+X cuts, Ctrl+V puts it back elsewhere",
       u"abc",
       {Press(VK_HOME), Press(VK_RIGHT, kShift), Press('X', kCtrl), Press(VK_END),
        Press('V', kCtrl)},
       u"bca"},
      {"Ctrl+Insert copies and Shift+Insert pastes",
       u"ab",
       {Press('A', kCtrl), Press(VK_INSERT, kCtrl), Press(VK_HOME), Press(VK_INSERT, kShift)},
       u"abab"},
      {"Shift+Delete cuts",
       u"abc",
       {Press(VK_END), Press(VK_LEFT, kShift), Press(VK_DELETE, kShift), Press(VK_HOME),
        Press(VK_INSERT, kShift)},
       u"cab"},
      {"Ctrl with a letter types nothing", u"ab", {Press('Q', kCtrl), Press('B', kCtrl)}, u"ab"},
  };
  // All cases share one edit and one clipboard; each case begins by setting its start text.
  for (const Case& c : cases) {
    edit->SetText(c.start.c_str());
    Run(c.steps);
    EXPECT_EQ(edit->GetText().str(), c.expected) << c.what;
  }
}

TEST_F(EditKeysTest, APasteIsOneLineWithinTheLengthLimit) {
  OnClipboard(u"0123456789");
  edit->SetText(u"ab");
  edit->SetMaxChar(6);
  // With the limit at 6 and "ab" present, only four of the ten pasted characters fit: "ab" +
  // "0123".
  Run({Press('V', kCtrl)});
  EXPECT_EQ(edit->GetText().str(), u"ab0123");
  // A paste over a selection makes room first.
  Run({Press(VK_HOME, kShift), Press('V', kCtrl)});
  // Shift+Home selected all six characters, so the paste has room for six of the ten: "012345".
  EXPECT_EQ(edit->GetText().str(), u"012345");
}

TEST_F(EditKeysTest, APasswordFieldGivesNothingToTheClipboard) {
  OnClipboard(u"kept");
  edit->SetPasswordMode(true);
  edit->SetText(u"secret");
  // Copy and cut are tried with both key sets; none of them changes the text or the clipboard, as
  // the later paste of "kept" shows.
  Run({Press('A', kCtrl), Press('C', kCtrl), Press('X', kCtrl), Press(VK_INSERT, kCtrl),
       Press(VK_DELETE, kShift)});
  EXPECT_EQ(edit->GetText().str(), u"secret");
  // What the clipboard held still pastes, into the password field too.
  Run({Press('A', kCtrl), Press('V', kCtrl)});
  EXPECT_EQ(edit->GetText().str(), u"kept");
  edit->SetPasswordMode(false);
  Run({Press(VK_END), Press('V', kCtrl)});
  EXPECT_EQ(edit->GetText().str(), u"keptkept");
}

TEST_F(EditKeysTest, AReadOnlyFieldKeepsItsTextButCopies) {
  edit->SetText(u"fixed");
  edit->SetReadOnly(true);
  // Delete, Backspace, typing, cut and paste are all refused, but the copy before them still fills
  // the clipboard.
  Run({Press('A', kCtrl), Press('C', kCtrl), Press(VK_DELETE), Press(VK_BACK), Type(u"x"),
       Press('X', kCtrl), Press('V', kCtrl)});
  EXPECT_EQ(edit->GetText().str(), u"fixed");
  edit->SetReadOnly(false);
  // The copy made while the field was read-only is what pastes once it is writable: "fixed" is
  // appended.
  Run({Press(VK_END), Press('V', kCtrl)});
  EXPECT_EQ(edit->GetText().str(), u"fixedfixed");
}
