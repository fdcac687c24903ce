/*
 * Implements the base control, which stores appearance fields (text, colors, border, background
 * image) and layout fields (fixed size and offset, min/max, padding, float). It triggers two kinds
 * of refresh. Appearance setters call Invalidate, which asks the manager to repaint only m_rcItem.
 * Layout setters call NeedParentUpdate, which flags the parent and this control for layout and
 * makes the manager repaint the whole window. Layout hands the final rectangle to SetPos, and
 * DoPaint draws the layers inside it. Events not handled here bubble up to the parent, and
 * SetAttribute maps skin attribute names onto the setters.
 */
#include "dui/UIControl.h"

#include "Attributes.h"
#include "Render.h"
#include "dui/UIManager.h"

namespace DuiLib {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  // Unregisters from the manager so it keeps no pointer to a destroyed control; a control that was
  // never attached skips this.
  if (m_pManager) m_pManager->ForgetControl(this);
}

LPVOID CControlUI::GetInterface(LPCTSTR pstrName) {
  // CLabelUI and CEditUI answer their own names and then fall back to their base, so this is the
  // end of that lookup chain.
  return CDuiString(pstrName) == DUI_CTR_CONTROL ? this : nullptr;
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  m_pManager = pManager;
  m_pParent = pParent;
  // Init runs only when bInit is set and a parent exists, so a control attached without a parent
  // is not initialized here.
  if (bInit && m_pParent) Init();
}

void CControlUI::SetText(LPCTSTR pstrText) {
  // Equal text returns early, so no repaint is requested.
  if (m_sText == pstrText) return;
  m_sText = pstrText;
  Invalidate();
}

void CControlUI::SetBkColor(DWORD dwBackColor) {
  m_dwBackColor = dwBackColor;
  Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR pStrImage) {
  m_sBkImage = pStrImage;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD dwBorderColor) {
  m_dwBorderColor = dwBorderColor;
  Invalidate();
}

void CControlUI::SetBorderSize(int nSize) {
  m_nBorderSize = nSize;
  Invalidate();
}

void CControlUI::SetBorderRound(SIZE cxyRound) {
  m_cxyBorderRound = cxyRound;
  Invalidate();
}

// For a floating control rc is relative to the parent. It is recorded as the fixed offset and
// size, then shifted by the parent's position. Example: parent at left 100, top 50 and rc
// {10,5,60,25} give offset (10,5), size 50x20 and the absolute rect {110,55,160,75}.
void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
  if (m_bFloat) {
    m_cXY = SIZE{rc.left, rc.top};
    m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    if (m_pParent) {
      const RECT& parent = m_pParent->GetPos();
      rc = RECT{parent.left + rc.left, parent.top + rc.top, parent.left + rc.right,
                parent.top + rc.bottom};
    }
  }
  // Invalidating before and after the move repaints both the old area and the new one.
  if (bNeedInvalidate) Invalidate();
  SetItemPos(rc);
  if (bNeedInvalidate) Invalidate();
}

void CControlUI::SetItemPos(const RECT& rc) {
  m_rcItem = rc;
  // An inverted rectangle collapses to zero width or height instead of staying negative.
  if (m_rcItem.right < m_rcItem.left) m_rcItem.right = m_rcItem.left;
  if (m_rcItem.bottom < m_rcItem.top) m_rcItem.bottom = m_rcItem.top;
  // Clearing the flag marks this control's layout as done.
  m_bUpdateNeeded = false;
}

void CControlUI::SetPadding(RECT rcPadding) {
  m_rcPadding = rcPadding;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE szXY) {
  m_cXY = szXY;
  NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
  // A negative width is ignored and the current value stays.
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetFloat(bool bFloat) {
  if (m_bFloat == bFloat) return;
  m_bFloat = bFloat;
  NeedParentUpdate();
}

// The base estimate ignores the available size and reports the fixed size.
SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

void CControlUI::SetVisible(bool bVisible) {
  if (m_bVisible == bVisible) return;
  // The effective visibility is compared before and after, so a layout update is requested only
  // when IsVisible actually changes.
  bool wasVisible = IsVisible();
  m_bVisible = bVisible;
  // A focused control that becomes hidden gives up focus, so keys stop going to an invisible
  // control.
  if (!IsVisible() && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  if (IsVisible() != wasVisible) NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool bVisible) {
  m_bInternVisible = bVisible;
  // Focus is dropped in the same way as in SetVisible, but no layout update is requested.
  if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool bEnable) {
  if (m_bEnabled == bEnable) return;
  m_bEnabled = bEnable;
  Invalidate();
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

// With UIFIND_HITTEST, pData is read as a POINT, so callers must pass one. A control with mouse
// disabled never matches. For controls that pass every filter, Proc decides the result.
CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((uFlags & UIFIND_HITTEST) &&
      (!m_bMouseEnabled || !render::Contains(m_rcItem, *static_cast<POINT*>(pData))))
    return nullptr;
  return Proc(this, pData);
}

void CControlUI::Invalidate() {
  // Hidden or unattached controls request no repaint.
  if (m_pManager && IsVisible()) m_pManager->Invalidate(m_rcItem);
}

// Asks for a layout pass plus a full repaint, because a size change can move other controls.
void CControlUI::NeedUpdate() {
  m_bUpdateNeeded = true;
  if (m_pManager) {
    m_pManager->NeedUpdate();
    m_pManager->Invalidate();
  }
}

void CControlUI::NeedParentUpdate() {
  // The parent is flagged too, because this control's size or padding changes how the parent
  // places its children.
  if (m_pParent) m_pParent->NeedUpdate();
  NeedUpdate();
}

void CControlUI::Init() { DoInit(); }

// Focus changes only repaint, and timer and mouse enter/leave are swallowed. Every other event is
// passed to the parent, so a container sees the unhandled clicks and keys of its children.
void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      return;
    default:
      if (m_pParent) m_pParent->DoEvent(event);
  }
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName, value = pstrValue;
  if (name == u"pos") {
    // pos sets the offset and the fixed size together from left,top,right,bottom. For example,
    // "10,5,60,25" gives offset (10,5) and size 50x20, and the fields are assigned directly rather
    // than through the width and height setters.
    RECT rc = ParseRect(value);
    m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    m_cXY = SIZE{rc.left, rc.top};
    NeedParentUpdate();
  } else if (name == u"padding") {
    SetPadding(ParseRect(value));
  } else if (name == u"bkcolor") {
    SetBkColor(ParseColor(value));
  } else if (name == u"bordercolor") {
    SetBorderColor(ParseColor(value));
  } else if (name == u"bordersize") {
    SetBorderSize(ParseInt(value));
  } else if (name == u"borderround") {
    SetBorderRound(ParseSize(value));
  } else if (name == u"bkimage") {
    SetBkImage(pstrValue);
  } else if (name == u"width") {
    SetFixedWidth(ParseInt(value));
  } else if (name == u"height") {
    SetFixedHeight(ParseInt(value));
  } else if (name == u"minwidth") {
    SetMinWidth(ParseInt(value));
  } else if (name == u"maxwidth") {
    SetMaxWidth(ParseInt(value));
  } else if (name == u"minheight") {
    SetMinHeight(ParseInt(value));
  } else if (name == u"maxheight") {
    SetMaxHeight(ParseInt(value));
  } else if (name == u"name") {
    SetName(pstrValue);
  } else if (name == u"text") {
    SetText(pstrValue);
  } else if (name == u"tooltip") {
    SetToolTip(pstrValue);
  } else if (name == u"userdata") {
    SetUserData(pstrValue);
  } else if (name == u"enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == u"mouse") {
    SetMouseEnabled(ParseBool(value));
  } else if (name == u"visible") {
    SetVisible(ParseBool(value));
  } else if (name == u"float") {
    SetFloat(ParseBool(value));
  }
}

// Pairs are applied in list order, so a later value for the same name wins; returning this allows
// chaining.
CControlUI* CControlUI::ApplyAttributeList(LPCTSTR pstrList) {
  for (const auto& [name, value] : ParseAttributeList(pstrList))
    SetAttribute(name.c_str(), value.c_str());
  return this;
}

void CControlUI::DoPaint(cairo_t* cr, const RECT& rcPaint) {
  RECT clip;
  // Nothing is drawn when the dirty rectangle misses the control.
  if (!render::Intersect(clip, rcPaint, m_rcItem)) return;
  // The save, clip and restore confine every layer to the overlap of the control and the dirty
  // rectangle, and keep that clip from affecting controls painted later.
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  // Layers go bottom to top: color, background image, status image, text, then the border over
  // them.
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStatusImage(cr);
  PaintText(cr);
  PaintBorder(cr);
  cairo_restore(cr);
}

void CControlUI::PaintBkColor(cairo_t* cr) {
  // Only the cx part of m_cxyBorderRound is passed as the corner radius, here and for the border.
  render::FillRect(cr, m_rcItem, m_dwBackColor, m_cxyBorderRound.cx);
}

void CControlUI::PaintBkImage(cairo_t* cr) {
  if (!m_sBkImage.IsEmpty()) DrawImage(cr, m_sBkImage);
}

void CControlUI::PaintBorder(cairo_t* cr) {
  render::StrokeRect(cr, m_rcItem, m_dwBorderColor, m_nBorderSize, m_cxyBorderRound.cx);
}

bool CControlUI::DrawImage(cairo_t* cr, LPCTSTR pStrImage) {
  return render::DrawImage(cr, m_pManager, m_rcItem, pStrImage);
}

}  // namespace DuiLib
