// A list or menu entry: highlighted under the mouse, sends "itemclick".
#pragma once

#include "dui/UILabel.h"

namespace DuiLib {

class CListLabelElementUI : public CLabelUI {
 public:
  CListLabelElementUI();
  LPCTSTR GetClass() const override { return u"ListLabelElementUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override { return UIFLAG_SETCURSOR; }
  bool Activate() override;

  // Unlike the button's colour setters, this does not call Invalidate, so the new colour shows
  // only when the control is next painted.
  void SetHotBkColor(DWORD dwColor) { m_dwHotBkColor = dwColor; }
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;

 private:
  // Hot and pushed are kept as two flags here rather than as UISTATE bits.
  bool m_bHot = false;
  bool m_bPushed = false;
  // The alpha byte is 0xFF, so the default hot background is opaque.
  DWORD m_dwHotBkColor = 0xFFE8F1FB;
  DWORD m_dwHotTextColor = 0;
};

}  // namespace DuiLib
