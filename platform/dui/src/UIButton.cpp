/*
 * Implements push buttons, options and check boxes on top of the label control. CButtonUI keeps
 * hot, pushed and captured bits in m_uButtonState, updated by mouse events, and sends a click
 * notification from Activate on a release inside the button or on Space or Return; the paint
 * methods choose colours and images from those bits. COptionUI adds a selected flag and registers
 * with the paint manager under its group name, so selecting one member deselects the others.
 * CCheckBoxUI is an option with left-aligned text that draws its own box when no images are set.
 */
#include "dui/UIButton.h"

#include "Attributes.h"
#include "Render.h"
#include "dui/UIManager.h"

namespace DuiLib {

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

LPVOID CButtonUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_BUTTON) return this;
  return CLabelUI::GetInterface(pstrName);
}

UINT CButtonUI::GetControlFlags() const {
  // Only an enabled button asks to set the cursor; every button takes part in tab order.
  return (IsEnabled() ? UIFLAG_SETCURSOR : 0) | UIFLAG_TABSTOP;
}

bool CButtonUI::Activate() {
  // When the label's Activate refuses, no click is sent and callers see false.
  if (!CLabelUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool bEnable) {
  CLabelUI::SetEnabled(bEnable);
  // Disabling drops the hot, pushed and captured bits, so a press in progress cannot complete on a
  // later release.
  if (!IsEnabled()) m_uButtonState = 0;
}

void CButtonUI::SetNormalImage(LPCTSTR pStrImage) {
  // Image strings use the description format that DrawImage parses; an empty string means no image
  // for that state.
  m_sNormalImage = pStrImage;
  Invalidate();
}

void CButtonUI::SetHotImage(LPCTSTR pStrImage) {
  m_sHotImage = pStrImage;
  Invalidate();
}

void CButtonUI::SetPushedImage(LPCTSTR pStrImage) {
  m_sPushedImage = pStrImage;
  Invalidate();
}

void CButtonUI::SetDisabledImage(LPCTSTR pStrImage) {
  m_sDisabledImage = pStrImage;
  Invalidate();
}

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName;
  if (name == u"normalimage")
    SetNormalImage(pstrValue);
  else if (name == u"hotimage")
    SetHotImage(pstrValue);
  else if (name == u"pushedimage")
    SetPushedImage(pstrValue);
  else if (name == u"disabledimage")
    SetDisabledImage(pstrValue);
  else if (name == u"hotbkcolor")
    SetHotBkColor(ParseColor(pstrValue));
  else if (name == u"pushedbkcolor")
    SetPushedBkColor(ParseColor(pstrValue));
  else if (name == u"hottextcolor")
    SetHotTextColor(ParseColor(pstrValue));
  else
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A press or double click inside an enabled button captures it; the click itself waits for
      // the release.
      if (render::Contains(m_rcItem, event.ptMouse) && IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      // While captured, moving out removes the pushed look and moving back restores it, so
      // dragging off cancels without losing the capture.
      if (m_uButtonState & UISTATE_CAPTURED) {
        if (render::Contains(m_rcItem, event.ptMouse))
          m_uButtonState |= UISTATE_PUSHED;
        else
          m_uButtonState &= ~UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        bool inside = render::Contains(m_rcItem, event.ptMouse);
        // State is cleared before Activate so the repaint, and any handler reached through the
        // click, see a released button.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        // A release outside the button cancels the press, and no click is sent.
        if (inside) Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // Leaving clears the hot bit whatever the enabled state.
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_KEYDOWN:
      // Space and Return activate an enabled button and are consumed here; other keys, and any key
      // on a disabled button, go on to the label.
      if (IsEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::PaintBkColor(cairo_t* cr) {
  DWORD color = m_dwBackColor;
  // A zero colour means unset. The pushed colour wins over the hot one, and the hot colour also
  // shows while pushed when no pushed colour is set; otherwise the normal background remains.
  if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedBkColor)
    color = m_dwPushedBkColor;
  else if ((m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) && m_dwHotBkColor)
    color = m_dwHotBkColor;
  render::FillRect(cr, m_rcItem, color, m_cxyBorderRound.cx);
}

// Each state falls back to the next one when its image is empty or fails to draw, in the order
// disabled, pushed, hot, normal.
void CButtonUI::PaintStatusImage(cairo_t* cr) {
  if (!IsEnabled() && !m_sDisabledImage.IsEmpty() && DrawImage(cr, m_sDisabledImage)) return;
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty() && DrawImage(cr, m_sPushedImage))
    return;
  if ((m_uButtonState & (UISTATE_HOT | UISTATE_PUSHED)) && !m_sHotImage.IsEmpty() &&
      DrawImage(cr, m_sHotImage))
    return;
  if (!m_sNormalImage.IsEmpty()) DrawImage(cr, m_sNormalImage);
}

void CButtonUI::PaintText(cairo_t* cr) {
  DWORD color = m_dwTextColor;
  // The disabled text colour wins over the hot one; a zero colour counts as unset.
  if (!IsEnabled() && m_dwDisabledTextColor)
    color = m_dwDisabledTextColor;
  else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
    color = m_dwHotTextColor;
  render::DrawText(cr, m_pManager, TextRect(), m_sText, color, m_iFont, m_uTextStyle);
}

COptionUI::~COptionUI() {
  // Leaving the group stops the manager from keeping a pointer to this deleted option.
  if (m_pManager && !m_sGroupName.IsEmpty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

LPVOID COptionUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_OPTION) return this;
  return CButtonUI::GetInterface(pstrName);
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  CButtonUI::SetManager(pManager, pParent, bInit);
  // The option joins its group only on the initial attach; SetManager calls without bInit do not
  // add it.
  if (bInit && m_pManager && !m_sGroupName.IsEmpty()) m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(LPCTSTR pStrGroupName) {
  // Leaving the old group before the name changes keeps this option out of two groups at once.
  if (m_pManager && !m_sGroupName.IsEmpty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = pStrGroupName ? pStrGroupName : u"";
  if (m_pManager && !m_sGroupName.IsEmpty()) m_pManager->AddOptionGroup(m_sGroupName, this);
  Selected(m_bSelected, false);
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
  // Setting the same value returns at once; this also ends the recursion below, since an already
  // unselected member ignores the request.
  if (m_bSelected == bSelected) return;
  m_bSelected = bSelected;
  if (m_bSelected && m_pManager && !m_sGroupName.IsEmpty()) {
    if (std::vector<CControlUI*>* group = m_pManager->GetOptionGroup(m_sGroupName)) {
      for (CControlUI* other : *group)
        if (other != this) static_cast<COptionUI*>(other)->Selected(false, bTriggerEvent);
    }
  }
  // The notification goes out after the other members are cleared, so a handler sees the group
  // already updated.
  if (bTriggerEvent && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
  Invalidate();
}

bool COptionUI::Activate() {
  // The button's click notification goes out before the selection changes.
  if (!CButtonUI::Activate()) return false;
  // In a group a click selects; alone it toggles.
  Selected(m_sGroupName.IsEmpty() ? !m_bSelected : true);
  return true;
}

void COptionUI::SetSelectedImage(LPCTSTR pStrImage) {
  m_sSelectedImage = pStrImage;
  Invalidate();
}

void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName;
  if (name == u"group")
    SetGroup(pstrValue);
  else if (name == u"selected")
    Selected(ParseBool(pstrValue), false);
  else if (name == u"selectedimage")
    SetSelectedImage(pstrValue);
  else if (name == u"selectedbkcolor")
    SetSelectedBkColor(ParseColor(pstrValue));
  else
    CButtonUI::SetAttribute(pstrName, pstrValue);
}

void COptionUI::PaintBkColor(cairo_t* cr) {
  // A selected option uses the selected colour when one is set; otherwise the button's state
  // colours apply.
  if (m_bSelected && m_dwSelectedBkColor)
    render::FillRect(cr, m_rcItem, m_dwSelectedBkColor, m_cxyBorderRound.cx);
  else
    CButtonUI::PaintBkColor(cr);
}

void COptionUI::PaintStatusImage(cairo_t* cr) {
  // When the selected image is empty or fails to draw, the button's state images are used instead.
  if (m_bSelected && !m_sSelectedImage.IsEmpty() && DrawImage(cr, m_sSelectedImage)) return;
  CButtonUI::PaintStatusImage(cr);
}

CCheckBoxUI::CCheckBoxUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  // The 22-pixel left padding leaves room for the 16-pixel box drawn at the item's left plus one.
  m_rcTextPadding = RECT{22, 0, 0, 0};
}

LPVOID CCheckBoxUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_CHECKBOX) return this;
  return COptionUI::GetInterface(pstrName);
}

void CCheckBoxUI::PaintStatusImage(cairo_t* cr) {
  // Once a normal or selected image is set, the option's image logic paints and no box is drawn.
  if (!m_sNormalImage.IsEmpty() || !m_sSelectedImage.IsEmpty()) {
    COptionUI::PaintStatusImage(cr);
    return;
  }
  // A drawn box at the left, ticked when selected.
  int size = 16;
  // The box is centred vertically: in a 24-pixel-high item its top is (24-16)/2 = 4 below the item
  // top.
  int top = m_rcItem.top + (GetHeight() - size) / 2;
  RECT box{m_rcItem.left + 1, top, m_rcItem.left + 1 + size, top + size};
  bool hot = (m_uButtonState & UISTATE_HOT) != 0;
  if (m_bSelected) {
    render::FillRect(cr, box, 0xFF2E86DE, 3);
    render::SetColor(cr, 0xFFFFFFFF);
    cairo_set_line_width(cr, 2.2);
    // The tick is three points given relative to the box's top-left corner, all inside the
    // 16-pixel square.
    cairo_move_to(cr, box.left + 3.5, box.top + 8.5);
    cairo_line_to(cr, box.left + 6.8, box.top + 11.8);
    cairo_line_to(cr, box.left + 12.5, box.top + 4.5);
    cairo_stroke(cr);
  } else {
    render::FillRect(cr, box, 0xFFFFFFFF, 3);
    // Hovering gives the unselected border the same colour as the selected fill; the selected box
    // has no hover look.
    render::StrokeRect(cr, box, hot ? 0xFF2E86DE : 0xFF9AA5B1, 1, 3);
  }
}

}  // namespace DuiLib
