#include "dui/UIEdit.h"

#include <algorithm>

#include "Attributes.h"
#include "Render.h"
#include "dui/UIManager.h"

namespace DuiLib {

CEditUI::CEditUI() {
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
  return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0;
}

void CEditUI::SetText(LPCTSTR pstrText) {
  CLabelUI::SetText(pstrText);
  m_iCaret = m_sText.GetLength();
}

void CEditUI::SetPasswordMode(bool bPasswordMode) {
  m_bPasswordMode = bPasswordMode;
  Invalidate();
}

void CEditUI::SetSel(int iStart, int iEnd) {
  (void)iStart;
  m_iCaret = iEnd < 0 ? m_sText.GetLength() : std::min(iEnd, m_sText.GetLength());
  Invalidate();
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

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) SetFocus();
      return;
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_CHAR: {
      WCHAR ch = event.chKey;
      if (!IsEnabled() || m_bReadOnly || ch < 0x20 || ch == 0x7F) return;
      if (static_cast<UINT>(m_sText.GetLength()) >= m_uMaxChar) return;
      std::u16string text = m_sText.str();
      m_iCaret = std::clamp(m_iCaret, 0, static_cast<int>(text.size()));
      text.insert(text.begin() + m_iCaret, ch);
      m_sText = text;
      ++m_iCaret;
      Changed();
      return;
    }
    case UIEVENT_KEYDOWN: {
      std::u16string text = m_sText.str();
      int length = static_cast<int>(text.size());
      m_iCaret = std::clamp(m_iCaret, 0, length);
      switch (event.chKey) {
        case VK_RETURN:
          if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
          return;
        case VK_BACK:
          if (m_bReadOnly || m_iCaret == 0) return;
          text.erase(--m_iCaret, 1);
          m_sText = text;
          Changed();
          return;
        case VK_DELETE:
          if (m_bReadOnly || m_iCaret >= length) return;
          text.erase(m_iCaret, 1);
          m_sText = text;
          Changed();
          return;
        case VK_LEFT:
          m_iCaret = std::max(0, m_iCaret - 1);
          break;
        case VK_RIGHT:
          m_iCaret = std::min(length, m_iCaret + 1);
          break;
        case VK_HOME:
          m_iCaret = 0;
          break;
        case VK_END:
          m_iCaret = length;
          break;
        default:
          CLabelUI::DoEvent(event);
          return;
      }
      Invalidate();
      return;
    }
    default:
      CLabelUI::DoEvent(event);
  }
}

CDuiString CEditUI::ShownText() const {
  if (!m_bPasswordMode) return m_sText;
  return CDuiString(std::u16string(m_sText.GetLength(), m_cPasswordChar));
}

void CEditUI::PaintText(cairo_t* cr) {
  RECT rc = TextRect();
  if (m_sText.IsEmpty() && !m_bFocused) {
    render::DrawText(cr, m_pManager, rc, m_sTipValue, m_dwTipColor, m_iFont, m_uTextStyle);
    return;
  }
  CDuiString shown = ShownText();
  std::vector<int> offsets;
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
  int scroll = caretX > width - 2 ? caretX - (width - 2) : 0;
  int top = render::LayoutTop(layout, rc, m_uTextStyle);
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, width, rc.bottom - rc.top);
  cairo_clip(cr);
  render::SetColor(cr, m_dwTextColor ? m_dwTextColor : 0xFF000000);
  cairo_move_to(cr, rc.left - scroll, top);
  pango_cairo_show_layout(cr, layout);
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
  DWORD color = m_bFocused && m_dwFocusBorderColor ? m_dwFocusBorderColor : m_dwBorderColor;
  render::StrokeRect(cr, m_rcItem, color, m_nBorderSize, m_cxyBorderRound.cx);
}

}  // namespace DuiLib
