// Single-line text entry.
#pragma once

#include "dui/UILabel.h"

namespace DuiLib {

// Typing goes to the caret; Return sends "return", every change
// "textchanged", and losing the focus "killfocus".
class CEditUI : public CLabelUI {
 public:
  CEditUI();
  LPCTSTR GetClass() const override { return u"EditUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  void SetText(LPCTSTR pstrText) override;
  void SetMaxChar(UINT uMax) { m_uMaxChar = uMax; }
  UINT GetMaxChar() const { return m_uMaxChar; }
  void SetReadOnly(bool bReadOnly) { m_bReadOnly = bReadOnly; }
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetPasswordMode(bool bPasswordMode);
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetPasswordChar(WCHAR cPasswordChar) { m_cPasswordChar = cPasswordChar; Invalidate(); }
  // Grey text shown while the field is empty.
  void SetTipValue(LPCTSTR pStrTipValue) { m_sTipValue = pStrTipValue; Invalidate(); }
  int GetCaretPos() const { return m_iCaret; }
  void SetSel(int iStart, int iEnd);

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(cairo_t* cr) override;
  void PaintBorder(cairo_t* cr) override;

 private:
  CDuiString ShownText() const;
  void Changed();

  UINT m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  WCHAR m_cPasswordChar = u'\u25CF';
  CDuiString m_sTipValue;
  DWORD m_dwTipColor = 0xFFA0A0A0;
  DWORD m_dwFocusBorderColor = 0;
  int m_iCaret = 0;
};

}  // namespace DuiLib
