// Text controls: a single-line label and a multi-line text with links.
#pragma once

#include <vector>

#include "dui/UIControl.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  LPCTSTR GetClass() const override { return u"LabelUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;

  void SetTextStyle(UINT uStyle);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextColor(DWORD dwTextColor);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(DWORD dwTextColor);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  // Index into the window's font list; -1 is the window's default font.
  void SetFont(int index);
  int GetFont() const { return m_iFont; }
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT rc);

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintText(cairo_t* cr) override;

 protected:
  RECT TextRect() const;

  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  int m_iFont = -1;
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_rcTextPadding{0, 0, 0, 0};
};

// Multi-line text. With showhtml="true" the text may mark links as
// {a target}shown text{/a} (or {a}target{/a}) and line breaks as {n};
// a click on a link sends "link" with the link's index in wParam.
class CTextUI : public CLabelUI {
 public:
  CTextUI();
  LPCTSTR GetClass() const override { return u"TextUI"; }
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  void SetText(LPCTSTR pstrText) override;
  void SetShowHtml(bool bShowHtml = true);
  bool IsShowHtml() const { return m_bShowHtml; }
  // The target of the link of that index, or null.
  CDuiString* GetLinkContent(int iIndex);
  int GetLinkCount() const { return static_cast<int>(m_links.size()); }
  // The index of the link under a client point, or -1.
  int LinkAt(POINT pt);

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(cairo_t* cr) override;

 private:
  struct Link {
    int start;  // UTF-16 range in the shown text
    int end;
    CDuiString target;
  };
  void ParseMarkup();

  bool m_bShowHtml = false;
  CDuiString m_sShown;
  std::vector<Link> m_links;
  DWORD m_dwLinkColor = 0xFF0A64C8;
  int m_iPressedLink = -1;
};

}  // namespace DuiLib
