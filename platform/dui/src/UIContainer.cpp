/*
 * Places child controls inside a container's rectangle. CContainerUI owns its children, deleting
 * them on removal and in its destructor; it passes visibility and the paint manager down,
 * hit-tests children from last to first, and paints them clipped to its own rectangle. Its own
 * SetItemPos puts every child in the same inner rectangle, aligned by childalign and childvalign.
 * The vertical and horizontal layouts share LayoutLinear, which gives sized children their
 * estimate and splits the leftover main-axis space among children that estimate zero. The tile
 * layout fills rows of equal-width cells, and floating children everywhere sit at a fixed offset
 * from the container's top-left.
 */
#include "dui/UIContainer.h"

#include <algorithm>

#include "Attributes.h"
#include "Render.h"
#include "dui/UIManager.h"

namespace DuiLib {
namespace {

// Any value other than center or right means left.
UINT ParseHAlign(const std::u16string& v) {
  return v == u"center" ? DT_CENTER : v == u"right" ? DT_RIGHT : DT_LEFT;
}

UINT ParseVAlign(const std::u16string& v) {
  // Both center and vcenter centre; any value other than bottom means top.
  return v == u"center" || v == u"vcenter" ? DT_VCENTER : v == u"bottom" ? DT_BOTTOM : DT_TOP;
}

// If low exceeds high, low wins because max is applied last.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// Offset of an item of the given extent in a space, by alignment.
int Align(int space, int extent, UINT align, UINT centre, UINT end) {
  // Example: space 100 and extent 40 give 30 when centred, 60 at the end and 0 otherwise; an
  // extent larger than the space gives a negative offset.
  if (align & centre) return (space - extent) / 2;
  if (align & end) return space - extent;
  return 0;
}

}  // namespace

CContainerUI::~CContainerUI() {
  // Children are owned by the container and deleted with it.
  for (CControlUI* item : m_items) delete item;
}

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_CONTAINER) return this;
  return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const {
  // An index out of range gives nullptr rather than failing.
  return iIndex >= 0 && iIndex < GetCount() ? m_items[iIndex] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const {
  auto it = std::find(m_items.begin(), m_items.end(), pControl);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex) {
  // An index equal to the count appends; a null control or an out-of-range index adds nothing and
  // returns false.
  if (!pControl || iIndex < 0 || iIndex > GetCount()) return false;
  m_items.insert(m_items.begin() + iIndex, pControl);
  // With a manager the new child is initialised through it; without one it only learns its parent
  // and gets a manager later, when this container's SetManager passes one down.
  if (m_pManager)
    m_pManager->InitControls(pControl, this);
  else
    pControl->SetManager(nullptr, this, false);
  // A child added to a hidden container starts hidden by inheritance.
  if (!IsVisible()) pControl->SetInternVisible(false);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* pControl) {
  auto it = std::find(m_items.begin(), m_items.end(), pControl);
  if (it == m_items.end()) return false;
  m_items.erase(it);
  // The control is deleted here, so callers must not use the pointer afterwards.
  delete pControl;
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  // Swapping empties m_items before any child is deleted, so a destructor that reaches back into
  // this container finds no stale entries.
  items.swap(m_items);
  for (CControlUI* item : items) delete item;
  NeedUpdate();
}

void CContainerUI::SetInset(RECT rcInset) {
  m_rcInset = rcInset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int iPadding) {
  m_iChildPadding = iPadding;
  NeedUpdate();
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR pstrSubControlName) {
  return m_pManager ? m_pManager->FindSubControlByName(this, pstrSubControlName) : nullptr;
}

void CContainerUI::SetVisible(bool bVisible) {
  CControlUI::SetVisible(bVisible);
  // Each child receives the container's resulting IsVisible() as its inherited visibility, not
  // bVisible itself.
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  for (CControlUI* item : m_items) item->SetManager(pManager, this, bInit);
  CControlUI::SetManager(pManager, pParent, bInit);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  bool hitTest = (uFlags & UIFIND_HITTEST) != 0;
  if (hitTest) {
    // A hit test outside this rectangle skips the whole subtree; for hit tests pData is the point.
    if (!render::Contains(m_rcItem, *static_cast<POINT*>(pData))) return nullptr;
    // With mouse children disabled, only the container itself can be hit.
    if (!m_bMouseChildEnabled) return CControlUI::FindControl(Proc, pData, uFlags);
  }
  if (uFlags & UIFIND_ME_FIRST) {
    if (CControlUI* found = CControlUI::FindControl(Proc, pData, uFlags)) return found;
  }
  // Later children lie on top, so hit tests ask them first.
  if (hitTest || (uFlags & UIFIND_TOP_FIRST)) {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
      if (CControlUI* found = (*it)->FindControl(Proc, pData, uFlags)) return found;
  } else {
    for (CControlUI* item : m_items)
      if (CControlUI* found = item->FindControl(Proc, pData, uFlags)) return found;
  }
  // With ME_FIRST the container was already tried above, so it is not asked again.
  if (uFlags & UIFIND_ME_FIRST) return nullptr;
  return CControlUI::FindControl(Proc, pData, uFlags);
}

RECT CContainerUI::InnerRect() const {
  return RECT{m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
              m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
}

void CContainerUI::SetFloatPos(CControlUI* pControl) {
  // Fixed XY is an offset from the container's top-left, ignoring the inset: xy 10,20 with size
  // 80,30 in a container at 100,100 gives 110,120 to 190,150.
  SIZE xy = pControl->GetFixedXY();
  SIZE size{pControl->GetFixedWidth(), pControl->GetFixedHeight()};
  RECT rc{m_rcItem.left + xy.cx, m_rcItem.top + xy.cy, m_rcItem.left + xy.cx + size.cx,
          m_rcItem.top + xy.cy + size.cy};
  pControl->SetItemPos(rc);
}

void CContainerUI::SetItemPos(const RECT& rc) {
  CControlUI::SetItemPos(rc);
  RECT inner = InnerRect();
  for (CControlUI* item : m_items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(item);
      continue;
    }
    RECT pad = item->GetPadding();
    int spaceW = inner.right - inner.left - pad.left - pad.right;
    int spaceH = inner.bottom - inner.top - pad.top - pad.bottom;
    // Each child gets the whole inner rectangle less its own padding, so children overlap rather
    // than stack.
    SIZE want = item->EstimateSize(SIZE{spaceW, spaceH});
    // A zero estimate fills the space, and a non-zero one is clamped to min and max: with inner
    // width 200 and padding 10 on each side, estimate 0 gives w 180, while estimate 50 with
    // childalign center puts x at inner.left+10+65.
    int w = want.cx ? Clamp(want.cx, item->GetMinWidth(), item->GetMaxWidth()) : spaceW;
    int h = want.cy ? Clamp(want.cy, item->GetMinHeight(), item->GetMaxHeight()) : spaceH;
    int x = inner.left + pad.left + Align(spaceW, w, m_uChildAlign, DT_CENTER, DT_RIGHT);
    int y = inner.top + pad.top + Align(spaceH, h, m_uChildVAlign, DT_VCENTER, DT_BOTTOM);
    item->SetItemPos(RECT{x, y, x + w, y + h});
  }
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName, value = pstrValue;
  if (name == u"inset")
    SetInset(ParseRect(value));
  else if (name == u"childpadding")
    SetChildPadding(ParseInt(value));
  else if (name == u"childalign")
    SetChildAlign(ParseHAlign(value));
  else if (name == u"childvalign")
    SetChildVAlign(ParseVAlign(value));
  else if (name == u"mousechild")
    SetMouseChildEnabled(ParseBool(value));
  else
    CControlUI::SetAttribute(pstrName, pstrValue);
}

void CContainerUI::DoPaint(cairo_t* cr, const RECT& rcPaint) {
  RECT clip;
  // Nothing is painted when the dirty rectangle misses this control.
  if (!render::Intersect(clip, rcPaint, m_rcItem)) return;
  // The container paints itself first, then its children clipped to the overlap of the dirty
  // rectangle and this control; save and restore drop the clip afterwards.
  CControlUI::DoPaint(cr, rcPaint);
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  for (CControlUI* item : m_items)
    if (item->IsVisible()) item->DoPaint(cr, clip);
  cairo_restore(cr);
}

namespace {

// One axis of a linear layout: "main" runs along the stacking direction.
struct Axis {
  // True for a vertical layout, where the main axis is height and the cross axis is width.
  bool vertical;
  int Main(SIZE s) const { return vertical ? s.cy : s.cx; }
  int Cross(SIZE s) const { return vertical ? s.cx : s.cy; }
  int MainMin(CControlUI* c) const { return vertical ? c->GetMinHeight() : c->GetMinWidth(); }
  int MainMax(CControlUI* c) const { return vertical ? c->GetMaxHeight() : c->GetMaxWidth(); }
  int CrossMin(CControlUI* c) const { return vertical ? c->GetMinWidth() : c->GetMinHeight(); }
  int CrossMax(CControlUI* c) const { return vertical ? c->GetMaxWidth() : c->GetMaxHeight(); }
  int PadBefore(const RECT& p) const { return vertical ? p.top : p.left; }
  int PadAfter(const RECT& p) const { return vertical ? p.bottom : p.right; }
  int CrossPadBefore(const RECT& p) const { return vertical ? p.left : p.top; }
  int CrossPadAfter(const RECT& p) const { return vertical ? p.right : p.bottom; }
};

// Works in two passes: the first sums sized children, paddings and gaps, and the second places
// each child. placeFloat and context let the calling layout place floating children with its own
// SetFloatPos.
void LayoutLinear(const std::vector<CControlUI*>& items, const RECT& inner, int childPadding,
                  UINT mainAlign, UINT crossAlign, Axis axis,
                  void (*placeFloat)(CControlUI*, void*), void* context) {
  int mainSpace = axis.vertical ? inner.bottom - inner.top : inner.right - inner.left;
  int crossSpace = axis.vertical ? inner.right - inner.left : inner.bottom - inner.top;
  SIZE available{inner.right - inner.left, inner.bottom - inner.top};

  int fixed = 0, adjustables = 0, count = 0;
  for (CControlUI* item : items) {
    // Hidden and floating children take no space and add no gap.
    if (!item->IsVisible() || item->IsFloat()) continue;
    ++count;
    int want = axis.Main(item->EstimateSize(available));
    // A zero main-axis estimate marks the child as adjustable, sharing whatever space is left.
    if (want == 0)
      ++adjustables;
    else
      fixed += Clamp(want, axis.MainMin(item), axis.MainMax(item));
    RECT pad = item->GetPadding();
    // Padding counts for adjustable children as well.
    fixed += axis.PadBefore(pad) + axis.PadAfter(pad);
  }
  if (count > 1) fixed += childPadding * (count - 1);
  // Example: main space 300, fixed 100 and two adjustables give expand 100 and remainder 0; with
  // space 301 the remainder of 1 goes to the last adjustable. An overfull layout gives adjustables
  // 0 before their minimum is applied.
  int expand = adjustables ? std::max(0, mainSpace - fixed) / adjustables : 0;
  int remainder = adjustables ? std::max(0, mainSpace - fixed) - expand * adjustables : 0;

  int pos = (axis.vertical ? inner.top : inner.left);
  // Main-axis alignment applies only when nothing stretches; otherwise the adjustables take up the
  // free space and pos stays at the start.
  if (adjustables == 0) {
    UINT centre = axis.vertical ? DT_VCENTER : DT_CENTER;
    UINT end = axis.vertical ? DT_BOTTOM : DT_RIGHT;
    pos += Align(mainSpace, fixed, mainAlign, centre, end);
  }
  int seen = 0;
  for (CControlUI* item : items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      placeFloat(item, context);
      continue;
    }
    RECT pad = item->GetPadding();
    SIZE want = item->EstimateSize(available);
    int main = axis.Main(want);
    if (main == 0) {
      // seen counts adjustables in order, so only the last one receives the rounding remainder.
      main = expand + (++seen == adjustables ? remainder : 0);
      // Clamping an adjustable to its min or max can leave the line short or overfull; the
      // difference is not shared out again.
      main = Clamp(main, axis.MainMin(item), axis.MainMax(item));
    } else {
      main = Clamp(main, axis.MainMin(item), axis.MainMax(item));
    }
    int crossRoom = crossSpace - axis.CrossPadBefore(pad) - axis.CrossPadAfter(pad);
    int cross = axis.Cross(want);
    // A zero cross estimate fills the room left by the cross padding; otherwise the clamped size
    // is placed in that room by crossAlign.
    cross = cross ? Clamp(cross, axis.CrossMin(item), axis.CrossMax(item)) : crossRoom;
    UINT centre = axis.vertical ? DT_CENTER : DT_VCENTER;
    UINT end = axis.vertical ? DT_RIGHT : DT_BOTTOM;
    int crossPos = (axis.vertical ? inner.left : inner.top) + axis.CrossPadBefore(pad) +
                   Align(crossRoom, cross, crossAlign, centre, end);
    pos += axis.PadBefore(pad);
    RECT rc = axis.vertical ? RECT{crossPos, pos, crossPos + cross, pos + main}
                            : RECT{pos, crossPos, pos + main, crossPos + cross};
    item->SetItemPos(rc);
    // pos advances by the child's size, its after-padding and the gap.
    pos += main + axis.PadAfter(pad) + childPadding;
  }
}

}  // namespace

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_VERTICALLAYOUT) return this;
  return CContainerUI::GetInterface(pstrName);
}

void CVerticalLayoutUI::SetItemPos(const RECT& rc) {
  CControlUI::SetItemPos(rc);
  // The vertical layout aligns along its main axis by childvalign and across it by childalign; the
  // horizontal one swaps the two.
  LayoutLinear(m_items, InnerRect(), m_iChildPadding, m_uChildVAlign, m_uChildAlign, Axis{true},
               [](CControlUI* c, void* self) { static_cast<CVerticalLayoutUI*>(self)->SetFloatPos(c); },
               this);
}

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_HORIZONTALLAYOUT) return this;
  return CContainerUI::GetInterface(pstrName);
}

void CHorizontalLayoutUI::SetItemPos(const RECT& rc) {
  CControlUI::SetItemPos(rc);
  LayoutLinear(m_items, InnerRect(), m_iChildPadding, m_uChildAlign, m_uChildVAlign, Axis{false},
               [](CControlUI* c, void* self) { static_cast<CHorizontalLayoutUI*>(self)->SetFloatPos(c); },
               this);
}

LPVOID CTileLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_TILELAYOUT) return this;
  return CContainerUI::GetInterface(pstrName);
}

void CTileLayoutUI::SetColumns(int nCols) {
  // The column count is at least 1, so the cell-width division below never divides by zero.
  m_nColumns = std::max(1, nCols);
  NeedUpdate();
}

void CTileLayoutUI::SetItemSize(SIZE szItem) {
  m_szItem = szItem;
  NeedUpdate();
}

void CTileLayoutUI::SetItemPos(const RECT& rc) {
  CControlUI::SetItemPos(rc);
  RECT inner = InnerRect();
  int width = inner.right - inner.left;
  // Without a fixed item width the columns share the width left after the gaps: width 320, padding
  // 10 and 3 columns give (320-20)/3 = 100.
  int cellW = m_szItem.cx ? m_szItem.cx : (width - m_iChildPadding * (m_nColumns - 1)) / m_nColumns;
  std::vector<CControlUI*> flow;
  for (CControlUI* item : m_items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat())
      SetFloatPos(item);
    else
      flow.push_back(item);
  }
  // Rows as wide as the columns take, centred when narrower than the space.
  int rowWidth = cellW * m_nColumns + m_iChildPadding * (m_nColumns - 1);
  int left = inner.left + Align(width, rowWidth, m_uChildAlign, DT_CENTER, DT_RIGHT);
  int y = inner.top;
  for (size_t row = 0; row * m_nColumns < flow.size(); ++row) {
    size_t first = row * m_nColumns;
    size_t last = std::min(flow.size(), first + m_nColumns);
    int cellH = m_szItem.cy;
    // Without a fixed item height, a row is as tall as its tallest child plus padding, estimated
    // at the cell width; when every estimate is zero the cell is square.
    if (!cellH) {
      for (size_t i = first; i < last; ++i) {
        RECT pad = flow[i]->GetPadding();
        cellH = std::max<int>(cellH, flow[i]->EstimateSize(SIZE{cellW, 0}).cy + pad.top + pad.bottom);
      }
      if (!cellH) cellH = cellW;
    }
    for (size_t i = first; i < last; ++i) {
      CControlUI* item = flow[i];
      RECT pad = item->GetPadding();
      int x = left + static_cast<int>(i - first) * (cellW + m_iChildPadding);
      int roomW = cellW - pad.left - pad.right, roomH = cellH - pad.top - pad.bottom;
      SIZE want = item->EstimateSize(SIZE{roomW, roomH});
      // Children are capped at the room in their cell and never grown past their estimate; a zero
      // estimate fills the room.
      int w = want.cx ? std::min<int>(want.cx, roomW) : roomW;
      int h = want.cy ? std::min<int>(want.cy, roomH) : roomH;
      // Each child is centred horizontally in its cell and sits at the top of it.
      int cx = x + pad.left + (roomW - w) / 2;
      int cy = y + pad.top;
      item->SetItemPos(RECT{cx, cy, cx + w, cy + h});
    }
    // Rows advance by their own height plus the child padding, so rows of different heights stack
    // without overlapping.
    y += cellH + m_iChildPadding;
  }
}

void CTileLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName;
  // Both attributes go through setters that request a new layout; other names fall through to the
  // container.
  if (name == u"columns")
    SetColumns(ParseInt(pstrValue));
  else if (name == u"itemsize")
    SetItemSize(ParseSize(pstrValue));
  else
    CContainerUI::SetAttribute(pstrName, pstrValue);
}

}  // namespace DuiLib
