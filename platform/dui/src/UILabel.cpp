/*
 * Provides a text control that draws m_sText with a font, colors, alignment and wrapping set from
 * skin attributes. The text is drawn inside the item rectangle shrunk by the text padding.
 * ParseTextAlign turns alignment words into DT_ style flags.
 */
#include "dui/UILabel.h"

#include "Attributes.h"
#include "Render.h"
#include "dui/UIManager.h"

namespace DuiLib {

UINT ParseTextAlign(const std::u16string& value, UINT style) {
  std::u16string word;
  // The loop runs one step past the end so the last word is also handled. Commas and spaces
  // separate words, and empty or unknown words leave the style unchanged.
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] != u',' && value[i] != u' ') {
      word += value[i];
      continue;
    }
    // Each word clears the other flag on its axis, so later words win. Example: "right,bottom" on
    // DT_CENTER|DT_VCENTER yields DT_RIGHT|DT_BOTTOM.
    if (word == u"left")
      style &= ~(DT_CENTER | DT_RIGHT);
    else if (word == u"center")
      style = (style & ~DT_RIGHT) | DT_CENTER;
    else if (word == u"right")
      style = (style & ~DT_CENTER) | DT_RIGHT;
    else if (word == u"top")
      style &= ~(DT_VCENTER | DT_BOTTOM);
    else if (word == u"vcenter")
      style = (style & ~DT_BOTTOM) | DT_VCENTER;
    else if (word == u"bottom")
      style = (style & ~DT_VCENTER) | DT_BOTTOM;
    word.clear();
  }
  return style;
}

CLabelUI::CLabelUI() = default;

LPVOID CLabelUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_LABEL) return this;
  return CControlUI::GetInterface(pstrName);
}

void CLabelUI::SetTextStyle(UINT uStyle) {
  m_uTextStyle = uStyle;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD dwTextColor) {
  m_dwTextColor = dwTextColor;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD dwTextColor) {
  m_dwDisabledTextColor = dwTextColor;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc) {
  m_rcTextPadding = rc;
  Invalidate();
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName, value = pstrValue;
  if (name == u"align") {
    SetTextStyle(ParseTextAlign(value, m_uTextStyle));
  } else if (name == u"wordbreak" || name == u"multiline") {
    // Word breaking and single-line mode are kept exclusive of each other.
    if (ParseBool(value))
      SetTextStyle((m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK);
    else
      SetTextStyle((m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE);
  } else if (name == u"textcolor") {
    SetTextColor(ParseColor(value));
  } else if (name == u"disabledtextcolor") {
    SetDisabledTextColor(ParseColor(value));
  } else if (name == u"font") {
    SetFont(ParseInt(value));
  } else if (name == u"textpadding") {
    SetTextPadding(ParseRect(value));
  } else {
    CControlUI::SetAttribute(pstrName, pstrValue);
  }
}

RECT CLabelUI::TextRect() const {
  // Example: item {0,0,100,30} with padding {6,0,6,0} gives {6,0,94,30}.
  return RECT{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
              m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

void CLabelUI::PaintText(cairo_t* cr) {
  // The disabled color is used only while disabled and when it is nonzero.
  DWORD color = IsEnabled() || !m_dwDisabledTextColor ? m_dwTextColor : m_dwDisabledTextColor;
  render::DrawText(cr, m_pManager, TextRect(), m_sText, color, m_iFont, m_uTextStyle);
}

}  // namespace DuiLib
