/*
 * Provides a single-line text editor built on the label. The text is held in m_sText with two
 * indices, the caret and the anchor. The selection is the range between them, clamped to the text,
 * and Shift-moves change only the caret. Every edit goes through ReplaceSelection, which checks
 * read-only and the character limit, collapses the selection after the inserted text, and notifies
 * TEXTCHANGED through Changed. DoEvent sends typed characters to ReplaceSelection and key presses
 * to KeyDown; PaintText lays out the shown text with Pango and scrolls it so the caret stays
 * inside the text rectangle.
 */
#include "dui/UIEdit.h"

#include <algorithm>

#include "Attributes.h"
#include "Clipboard.h"
#include "Render.h"
#include "dui/UIManager.h"

namespace DuiLib {
namespace {

constexpr DWORD kSelectionColor = 0xFFB3D7FF;

}  // namespace

CEditUI::CEditUI() {
  // Defaults are one vertically centered line, 6 pixels of text padding left and right, a white
  // background and a one-pixel border.
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  m_rcTextPadding = RECT{6, 0, 6, 0};
  m_dwBackColor = 0xFFFFFFFF;
  m_dwBorderColor = 0xFFC8CED6;
  m_nBorderSize = 1;
}

LPVOID CEditUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_EDIT) return this;
  return CLabelUI::GetInterface(pstrName);
}

UINT CEditUI::GetControlFlags() const {
  // A disabled edit asks for neither a cursor nor a tab stop.
  return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0;
}

void CEditUI::SetText(LPCTSTR pstrText) {
  CLabelUI::SetText(pstrText);
  // New text places both caret and anchor at its end, leaving no selection.
  m_iCaret = m_iAnchor = m_sText.GetLength();
}

void CEditUI::SetPasswordMode(bool bPasswordMode) {
  m_bPasswordMode = bPasswordMode;
  Invalidate();
}

// A negative end means the end of the text, and a negative start means no selection. Example:
// SetSel(2,-1) on "hello" selects 2..5 with the caret at 5.
void CEditUI::SetSel(int iStart, int iEnd) {
  int length = m_sText.GetLength();
  m_iCaret = iEnd < 0 ? length : std::min(iEnd, length);
  m_iAnchor = iStart < 0 ? m_iCaret : std::min(iStart, length);
  Invalidate();
}

int CEditUI::SelStart() const {
  // Clamping keeps an index past the end of the text from reaching substr or replace.
  return std::clamp(std::min(m_iAnchor, m_iCaret), 0, m_sText.GetLength());
}

int CEditUI::SelEnd() const {
  return std::clamp(std::max(m_iAnchor, m_iCaret), 0, m_sText.GetLength());
}

CDuiString CEditUI::GetSelText() const {
  return CDuiString(m_sText.str().substr(SelStart(), SelEnd() - SelStart()));
}

void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName;
  if (name == u"password")
    SetPasswordMode(ParseBool(pstrValue));
  else if (name == u"maxchar")
    SetMaxChar(ParseInt(pstrValue));
  else if (name == u"readonly")
    SetReadOnly(ParseBool(pstrValue));
  else if (name == u"tipvalue")
    SetTipValue(pstrValue);
  else if (name == u"tipvaluecolor")
    m_dwTipColor = ParseColor(pstrValue);
  else if (name == u"focusbordercolor")
    m_dwFocusBorderColor = ParseColor(pstrValue);
  else
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CEditUI::Changed() {
  Invalidate();
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

// Returns whether the text changed; read-only edits never change.
bool CEditUI::ReplaceSelection(std::u16string insert) {
  if (m_bReadOnly) return false;
  std::u16string text = m_sText.str();
  int start = SelStart(), end = SelEnd();
  // kept is what survives the replacement and room is what may still be added. Example: limit 10,
  // text of 8 with 2 selected gives kept 6 and room 4, so pasting "123456" inserts "1234".
  size_t kept = text.size() - (end - start);
  size_t room = m_uMaxChar > kept ? m_uMaxChar - kept : 0;
  if (insert.size() > room) insert.resize(room);
  // If there is nothing to remove and nothing left to insert, no change and no notification
  // happen.
  if (insert.empty() && start == end) return false;
  text.replace(start, end - start, insert);
  m_sText = text;
  // The caret lands right after the inserted text with the selection collapsed.
  m_iCaret = m_iAnchor = start + static_cast<int>(insert.size());
  Changed();
  return true;
}

void CEditUI::MoveCaret(int position, bool extend) {
  m_iCaret = std::clamp(position, 0, m_sText.GetLength());
  // Without extend, the anchor follows the caret and the selection collapses.
  if (!extend) m_iAnchor = m_iCaret;
  Invalidate();
}

void CEditUI::Copy() {
  // Password text and empty selections are never copied.
  if (m_bPasswordMode || SelStart() == SelEnd()) return;
  clipboard::PutText(GetSelText().str());
}

void CEditUI::Paste() {
  // One line: what the clipboard holds up to its first line break, without
  // control characters.
  std::u16string pasted;
  for (char16_t ch : clipboard::Text()) {
    if (ch == u'\r' || ch == u'\n') break;
    if (ch >= 0x20 && ch != 0x7F) pasted += ch;
  }
  ReplaceSelection(pasted);
}

void CEditUI::KeyDown(WCHAR key) {
  // GetKeyState is negative while the key is held down.
  bool control = GetKeyState(VK_CONTROL) < 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  int length = m_sText.GetLength();
  bool selection = SelStart() != SelEnd();
  // The caret is clamped before the arithmetic below uses it.
  m_iCaret = std::clamp(m_iCaret, 0, length);
  switch (key) {
    case VK_RETURN:
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
      return;
    case VK_BACK:
      if (m_bReadOnly) return;
      // Without a selection, Backspace selects the character before the caret so ReplaceSelection
      // deletes it; at position 0 nothing is selected, so nothing changes.
      if (!selection) m_iAnchor = std::max(0, m_iCaret - 1);
      ReplaceSelection(u"");
      return;
    case VK_DELETE:
      // Shift+Delete cuts; in password mode Copy does nothing and the text is left alone.
      if (shift && !control) {  // cut
        Copy();
        if (!m_bPasswordMode) ReplaceSelection(u"");
        return;
      }
      if (m_bReadOnly) return;
      // Delete without a selection selects the character after the caret; at the end it selects
      // nothing.
      if (!selection) m_iAnchor = std::min(length, m_iCaret + 1);
      ReplaceSelection(u"");
      return;
    case VK_INSERT:
      // Ctrl+Insert copies and Shift+Insert pastes.
      if (control)
        Copy();
      else if (shift)
        Paste();
      return;
    case VK_LEFT:
      // Without Shift an arrow first ends the selection at its side.
      MoveCaret(selection && !shift ? SelStart() : m_iCaret - 1, shift);
      return;
    case VK_RIGHT:
      // Example: with 2..5 selected and the caret at 2, Right without Shift moves the caret to 5
      // and collapses the selection there.
      MoveCaret(selection && !shift ? SelEnd() : m_iCaret + 1, shift);
      return;
    case VK_HOME:
      MoveCaret(0, shift);
      return;
    case VK_END:
      MoveCaret(length, shift);
      return;
    default:
      break;
  }
  // Letter shortcuts apply only with Ctrl held.
  if (!control) return;
  switch (key) {
    case 'A':
      SetSelAll();
      return;
    case 'C':
      Copy();
      return;
    case 'X':
      Copy();
      if (!m_bPasswordMode) ReplaceSelection(u"");
      return;
    case 'V':
      Paste();
      return;
    default:
      return;
  }
}

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      SetFocus();
      // A click focuses the edit and collapses any selection at the current caret.
      MoveCaret(m_iCaret, false);
      return;
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_CHAR: {
      // Control characters (Ctrl with a letter) are keys, not text.
      WCHAR ch = event.chKey;
      // Disabled edits ignore typing.
      if (!IsEnabled() || ch < 0x20 || ch == 0x7F) return;
      ReplaceSelection(std::u16string(1, ch));
      return;
    }
    case UIEVENT_KEYDOWN:
      if (IsEnabled()) KeyDown(event.chKey);
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

CDuiString CEditUI::ShownText() const {
  if (!m_bPasswordMode) return m_sText;
  // Password mode shows one m_cPasswordChar per character, so caret and selection indices still
  // line up with the real text.
  return CDuiString(std::u16string(m_sText.GetLength(), m_cPasswordChar));
}

void CEditUI::PaintText(cairo_t* cr) {
  RECT rc = TextRect();
  // An empty, unfocused edit shows the tip text in the tip color instead.
  if (m_sText.IsEmpty() && !m_bFocused) {
    render::DrawText(cr, m_pManager, rc, m_sTipValue, m_dwTipColor, m_iFont, m_uTextStyle);
    return;
  }
  CDuiString shown = ShownText();
  std::vector<int> offsets;
  // offsets is indexed by character position, and its values are passed to Pango as layout
  // indices.
  std::string utf8 = render::Utf8(shown, &offsets);
  const TFontInfo* font = m_pManager ? m_pManager->GetFontInfo(m_iFont) : nullptr;
  // No ellipsis in an edit: the caret must stay visible, so the text scrolls.
  PangoLayout* layout = render::CreateLayout(cr, font, utf8, 100000, m_uTextStyle & ~DT_CENTER);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  PangoRectangle caret;
  int caretIndex = std::clamp(m_iCaret, 0, shown.GetLength());
  pango_layout_get_cursor_pos(layout, offsets[caretIndex], &caret, nullptr);
  int caretX = PANGO_PIXELS(caret.x);
  int width = rc.right - rc.left;
  // Scrolling starts only once the caret passes two pixels short of the right edge. Example: width
  // 100 and caret at 130 give scroll 32, so the caret is drawn at rc.left + 98.
  int scroll = caretX > width - 2 ? caretX - (width - 2) : 0;
  int top = render::LayoutTop(layout, rc, m_uTextStyle);
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, width, rc.bottom - rc.top);
  cairo_clip(cr);
  // The selection is highlighted only while focused, using the height of its start position.
  if (m_bFocused && SelStart() != SelEnd()) {
    PangoRectangle from, to;
    pango_layout_index_to_pos(layout, offsets[std::min(SelStart(), shown.GetLength())], &from);
    pango_layout_index_to_pos(layout, offsets[std::min(SelEnd(), shown.GetLength())], &to);
    render::SetColor(cr, kSelectionColor);
    cairo_rectangle(cr, rc.left - scroll + PANGO_PIXELS(from.x), top + PANGO_PIXELS(from.y),
                    PANGO_PIXELS(to.x - from.x), PANGO_PIXELS(from.height));
    cairo_fill(cr);
  }
  // A zero text color falls back to opaque black.
  render::SetColor(cr, m_dwTextColor ? m_dwTextColor : 0xFF000000);
  cairo_move_to(cr, rc.left - scroll, top);
  pango_cairo_show_layout(cr, layout);
  // No caret is drawn while read-only.
  if (m_bFocused && !m_bReadOnly) {
    int lineHeight = PANGO_PIXELS(caret.height);
    render::SetColor(cr, 0xFF1F2D3D);
    cairo_rectangle(cr, rc.left - scroll + caretX, top + PANGO_PIXELS(caret.y), 1, lineHeight);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  g_object_unref(layout);
}

void CEditUI::PaintBorder(cairo_t* cr) {
  // The focus border color is used only when the edit is focused and the color is nonzero.
  DWORD color = m_bFocused && m_dwFocusBorderColor ? m_dwFocusBorderColor : m_dwBorderColor;
  render::StrokeRect(cr, m_rcItem, color, m_nBorderSize, m_cxyBorderRound.cx);
}

}  // namespace DuiLib
