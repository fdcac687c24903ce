// Buttons, options (radio buttons) and check boxes.
#pragma once

#include "dui/UILabel.h"

namespace DuiLib {

// Distinct bits of m_uButtonState, so states combine by OR: a button that is both hot and pushed
// reads 0x00000006 from GetButtonState.
#define UISTATE_HOT 0x00000002
#define UISTATE_PUSHED 0x00000004
#define UISTATE_CAPTURED 0x00000008

// A label with its own images for the normal, hot, pushed and disabled states, plus hot and pushed
// background colours and a hot text colour.
class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  LPCTSTR GetClass() const override { return u"ButtonUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  bool Activate() override;
  void SetEnabled(bool bEnable = true) override;
  UINT GetButtonState() const { return m_uButtonState; }

  LPCTSTR GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(LPCTSTR pStrImage);
  void SetHotImage(LPCTSTR pStrImage);
  void SetPushedImage(LPCTSTR pStrImage);
  void SetDisabledImage(LPCTSTR pStrImage);
  // Each colour setter stores the value and then calls Invalidate, so the change shows on the next
  // paint without any other call.
  void SetHotBkColor(DWORD dwColor) { m_dwHotBkColor = dwColor; Invalidate(); }
  void SetPushedBkColor(DWORD dwColor) { m_dwPushedBkColor = dwColor; Invalidate(); }
  void SetHotTextColor(DWORD dwColor) { m_dwHotTextColor = dwColor; Invalidate(); }

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;

 protected:
  // Starts at 0, with none of the UISTATE bits set.
  UINT m_uButtonState = 0;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sDisabledImage;
  DWORD m_dwHotBkColor = 0;
  DWORD m_dwPushedBkColor = 0;
  DWORD m_dwHotTextColor = 0;
};

// A button that stays selected. Options of the same group select one
// another out; an option without a group toggles.
class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  LPCTSTR GetClass() const override { return u"OptionUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;

  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  bool Activate() override;

  LPCTSTR GetGroup() const { return m_sGroupName; }
  // With the default null the option has no group, so, as the class comment says, a click toggles
  // it instead of selecting it against its peers.
  void SetGroup(LPCTSTR pStrGroupName = nullptr);
  bool IsSelected() const { return m_bSelected; }
  // Sends "selectchanged" when the state changes and bTriggerEvent is set.
  virtual void Selected(bool bSelected, bool bTriggerEvent = true);
  void SetSelectedImage(LPCTSTR pStrImage);
  void SetSelectedBkColor(DWORD dwColor) { m_dwSelectedBkColor = dwColor; Invalidate(); }

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintBkColor(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;

 protected:
  // The state that IsSelected returns; CCheckBoxUI reads it through GetCheck.
  bool m_bSelected = false;
  CDuiString m_sGroupName;
  CDuiString m_sSelectedImage;
  DWORD m_dwSelectedBkColor = 0;
};

// A check box: toggles on click; draws its own box when the skin gives no
// images.
class CCheckBoxUI : public COptionUI {
 public:
  CCheckBoxUI();
  LPCTSTR GetClass() const override { return u"CheckBoxUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;

  // A check box keeps no state of its own: SetCheck and GetCheck pass straight to Selected and
  // IsSelected. With bTriggerEvent set, a change sends "selectchanged" just as an option does.
  void SetCheck(bool bCheck, bool bTriggerEvent = true) { Selected(bCheck, bTriggerEvent); }
  bool GetCheck() const { return IsSelected(); }

  void PaintStatusImage(cairo_t* cr) override;
};

}  // namespace DuiLib
