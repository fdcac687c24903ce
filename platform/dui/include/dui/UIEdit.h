// Single-line text entry.
#pragma once

#include "dui/UILabel.h"

namespace DuiLib {

// Typing goes to the caret and replaces the selection; Return sends
// "return", every change "textchanged", and losing the focus "killfocus".
// The editing keys of a native field: arrows, Home and End (with Shift they
// select), Backspace and Delete, Ctrl+A selects all, Ctrl+C, Ctrl+X and
// Ctrl+V (also Ctrl+Insert, Shift+Delete, Shift+Insert) copy, cut and paste
// through the clipboard. A password field gives nothing to the clipboard.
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
  // Selects from iStart to iEnd (-1: the end); iStart -1 selects nothing.
  void SetSel(int iStart, int iEnd);
  void SetSelAll() { SetSel(0, -1); }
  CDuiString GetSelText() const;

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(cairo_t* cr) override;
  void PaintBorder(cairo_t* cr) override;

 private:
  CDuiString ShownText() const;
  void Changed();
  int SelStart() const;
  int SelEnd() const;
  // Puts text in the selection's place (as much as the length limit lets
  // in); false when nothing changed.
  bool ReplaceSelection(std::u16string insert);
  void MoveCaret(int position, bool extend);
  void KeyDown(WCHAR key);
  void Copy();
  void Paste();

  UINT m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  WCHAR m_cPasswordChar = u'\u25CF';
  CDuiString m_sTipValue;
  DWORD m_dwTipColor = 0xFFA0A0A0;
  DWORD m_dwFocusBorderColor = 0;
  int m_iCaret = 0;
  int m_iAnchor = 0;  // the selection runs from here to the caret
};

}  // namespace DuiLib
