// A horizontal progress bar, 0 to 100 unless the skin says otherwise.
#pragma once

#include "dui/UILabel.h"

namespace DuiLib {

// Label-derived bar control whose value lives between m_nMin and m_nMax, which default to the 0 to
// 100 range below.
class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  LPCTSTR GetClass() const override { return u"ProgressUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;

  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int nMin);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int nMax);
  int GetValue() const { return m_nValue; }
  // Clamped to the range.
  void SetValue(int nValue);
  void SetForeImage(LPCTSTR pStrImage);
  // The new colour shows on the next paint because Invalidate is called right after it is stored.
  void SetForeColor(DWORD dwColor) { m_dwForeColor = dwColor; Invalidate(); }

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintStatusImage(cairo_t* cr) override;

 private:
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
  CDuiString m_sForeImage;
  // Packed ARGB with alpha byte 0xFF, so the default bar colour is fully opaque.
  DWORD m_dwForeColor = 0xFF2E9BFF;
};

}  // namespace DuiLib
