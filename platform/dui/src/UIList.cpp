/*
 * A list item that behaves like a label but takes a hot state while the mouse is over it and
 * counts a press then release inside it as a click. A click sends ITEMCLICK through the manager,
 * and the hot state switches the background and, if set, the text colour.
 */
#include "dui/UIList.h"

#include "Attributes.h"
#include "Render.h"
#include "dui/UIManager.h"

namespace DuiLib {

CListLabelElementUI::CListLabelElementUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  // The text is inset 12 on the left and 8 on the right.
  m_rcTextPadding = RECT{12, 0, 8, 0};
}

LPVOID CListLabelElementUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_LISTLABELELEMENT) return this;
  return CLabelUI::GetInterface(pstrName);
}

bool CListLabelElementUI::Activate() {
  if (!CLabelUI::Activate()) return false;
  // ITEMCLICK goes out only after the label's own activation succeeds, and only if the item has a
  // manager.
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
  return true;
}

void CListLabelElementUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName;
  if (name == u"hotbkcolor")
    SetHotBkColor(ParseColor(pstrValue));
  else if (name == u"hottextcolor")
    m_dwHotTextColor = ParseColor(pstrValue);
  else
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEENTER:
      m_bHot = true;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_bHot = false;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
      // A press on a disabled item leaves the item unpushed, so the release that follows activates
      // nothing.
      m_bPushed = IsEnabled();
      return;
    case UIEVENT_BUTTONUP:
      // Activation needs both the press and the release on this item, with the release still
      // inside its rectangle; a release elsewhere just clears the pushed state.
      if (m_bPushed && render::Contains(m_rcItem, event.ptMouse)) {
        m_bPushed = false;
        Activate();
      }
      m_bPushed = false;
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

void CListLabelElementUI::PaintBkColor(cairo_t* cr) {
  render::FillRect(cr, m_rcItem, m_bHot ? m_dwHotBkColor : m_dwBackColor, m_cxyBorderRound.cx);
}

void CListLabelElementUI::PaintText(cairo_t* cr) {
  // A hot text colour of zero counts as unset, so the normal text colour stays on hover.
  DWORD color = m_bHot && m_dwHotTextColor ? m_dwHotTextColor : m_dwTextColor;
  render::DrawText(cr, m_pManager, TextRect(), m_sText, color, m_iFont, m_uTextStyle);
}

}  // namespace DuiLib
