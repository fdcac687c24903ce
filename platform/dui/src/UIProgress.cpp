/*
 * A label that draws a progress bar. The bar fills a share of its width given by the value's place
 * between min and max, using the fore image when one draws or the fore colour otherwise. Every
 * setter re-clamps the value, so it stays inside the bounds.
 */
#include "dui/UIProgress.h"

#include <algorithm>

#include "Attributes.h"
#include "Render.h"

namespace DuiLib {

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

LPVOID CProgressUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_PROGRESS) return this;
  return CLabelUI::GetInterface(pstrName);
}

void CProgressUI::SetMinValue(int nMin) {
  m_nMin = nMin;
  // Re-clamps the current value to the new bound, repainting only if it moved.
  SetValue(m_nValue);
}

void CProgressUI::SetMaxValue(int nMax) {
  m_nMax = nMax;
  SetValue(m_nValue);
}

void CProgressUI::SetValue(int nValue) {
  // The value is clamped to [min, max], e.g. 150 with 0..100 gives 100. If max is below min, the
  // upper bound becomes min, so the value is pinned to min.
  nValue = std::clamp(nValue, m_nMin, std::max(m_nMin, m_nMax));
  if (nValue == m_nValue) return;
  m_nValue = nValue;
  Invalidate();
}

void CProgressUI::SetForeImage(LPCTSTR pStrImage) {
  m_sForeImage = pStrImage;
  Invalidate();
}

void CProgressUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName;
  if (name == u"min")
    SetMinValue(ParseInt(pstrValue));
  else if (name == u"max")
    SetMaxValue(ParseInt(pstrValue));
  else if (name == u"value")
    SetValue(ParseInt(pstrValue));
  else if (name == u"foreimage")
    SetForeImage(pstrValue);
  else if (name == u"forecolor")
    SetForeColor(ParseColor(pstrValue));
  else
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CProgressUI::PaintStatusImage(cairo_t* cr) {
  int range = m_nMax - m_nMin;
  // Nothing is drawn over an empty or inverted range or at the minimum value.
  if (range <= 0 || m_nValue <= m_nMin) return;
  RECT fill = m_rcItem;
  // e.g. width 200, range 0..50 and value 20 give 200 * 20 / 50 = 80. The product is taken in long
  // long so that large widths times large values do not overflow.
  fill.right = fill.left + static_cast<int>(static_cast<long long>(GetWidth()) * (m_nValue - m_nMin) / range);
  cairo_save(cr);
  cairo_rectangle(cr, fill.left, fill.top, fill.right - fill.left, fill.bottom - fill.top);
  cairo_clip(cr);
  // The fore image is drawn at full width and cut at the value.
  if (m_sForeImage.IsEmpty() || !DrawImage(cr, m_sForeImage))
    render::FillRect(cr, m_rcItem, m_dwForeColor, m_cxyBorderRound.cx);
  cairo_restore(cr);
}

}  // namespace DuiLib
