// Controls that hold controls, and the three layouts.
#pragma once

#include <vector>

#include "dui/UIControl.h"

namespace DuiLib {

// A container places its children over its whole inner area (inside the
// inset); floating children go where their pos says, relative to it.
class CContainerUI : public CControlUI {
 public:
  CContainerUI() = default;
  ~CContainerUI() override;

  LPCTSTR GetClass() const override { return u"ContainerUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;

  CControlUI* GetItemAt(int iIndex) const;
  int GetItemIndex(CControlUI* pControl) const;
  int GetCount() const { return static_cast<int>(m_items.size()); }
  // The container takes ownership of added controls.
  bool Add(CControlUI* pControl);
  bool AddAt(CControlUI* pControl, int iIndex);
  // Removes and deletes the control.
  bool Remove(CControlUI* pControl);
  void RemoveAll();

  RECT GetInset() const { return m_rcInset; }
  void SetInset(RECT rcInset);
  int GetChildPadding() const { return m_iChildPadding; }
  void SetChildPadding(int iPadding);
  // Children narrower (shorter) than the space are placed by these:
  // DT_LEFT/DT_CENTER/DT_RIGHT and DT_TOP/DT_VCENTER/DT_BOTTOM.
  void SetChildAlign(UINT uAlign) { m_uChildAlign = uAlign; }
  void SetChildVAlign(UINT uAlign) { m_uChildVAlign = uAlign; }
  // Whether the container's children receive the mouse.
  void SetMouseChildEnabled(bool bEnable = true) { m_bMouseChildEnabled = bEnable; }
  bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }

  CControlUI* FindSubControl(LPCTSTR pstrSubControlName);

  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;
  void SetItemPos(const RECT& rc) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoPaint(cairo_t* cr, const RECT& rcPaint) override;

 protected:
  // The area inside the inset.
  RECT InnerRect() const;
  // Places a floating child relative to this container.
  void SetFloatPos(CControlUI* pControl);

  std::vector<CControlUI*> m_items;
  RECT m_rcInset{0, 0, 0, 0};
  int m_iChildPadding = 0;
  UINT m_uChildAlign = DT_LEFT;
  UINT m_uChildVAlign = DT_TOP;
  bool m_bMouseChildEnabled = true;
};

// Children one below the other; fixed heights first, the rest shared by the
// children without a height.
class CVerticalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override { return u"VerticalLayoutUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetItemPos(const RECT& rc) override;
};

// Children side by side, the same rule along the width.
class CHorizontalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override { return u"HorizontalLayoutUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetItemPos(const RECT& rc) override;
};

// Children in rows of a number of columns; cells take the item size when it
// is given, else an equal share of the width and the tallest child's height.
class CTileLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override { return u"TileLayoutUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;
  int GetColumns() const { return m_nColumns; }
  void SetColumns(int nCols);
  SIZE GetItemSize() const { return m_szItem; }
  void SetItemSize(SIZE szItem);
  void SetItemPos(const RECT& rc) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

 private:
  int m_nColumns = 1;
  SIZE m_szItem{0, 0};
};

}  // namespace DuiLib
