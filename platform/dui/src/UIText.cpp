/*
 * Shows a label's text with an optional markup of links and newlines, and reports clicks on those
 * links. SetText and SetShowHtml both end in ParseMarkup, which rebuilds m_sShown and m_links, so
 * every link's start and end are UTF-16 indices into m_sShown. LinkAt and PaintText each lay
 * m_sShown out with Pango and turn those indices into UTF-8 byte offsets through the table
 * render::Utf8 fills. LinkAt hit-tests a point, and PaintText colours and underlines the links.
 * DoEvent sends DUI_MSGTYPE_LINK with the link's index when a press and its release hit the same
 * link, and GetLinkContent gives that link's target.
 */
#include "dui/UILabel.h"

#include "Attributes.h"
#include "Render.h"
#include "dui/UIManager.h"

namespace DuiLib {

// DT_WORDBREAK is the starting style, and both layout calls below receive m_uTextStyle.
CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }

LPVOID CTextUI::GetInterface(LPCTSTR pstrName) {
  if (CDuiString(pstrName) == DUI_CTR_TEXT) return this;
  return CLabelUI::GetInterface(pstrName);
}

UINT CTextUI::GetControlFlags() const {
  // With links the control asks for a cursor, so the presenter shows a hand and does not start a
  // window drag on it. Without links, or when disabled, it reports no flags.
  return IsEnabled() && !m_links.empty() ? UIFLAG_SETCURSOR : 0;
}

void CTextUI::SetText(LPCTSTR pstrText) {
  CLabelUI::SetText(pstrText);
  // Runs after the base class has stored the new text, because ParseMarkup reads m_sText.
  ParseMarkup();
}

void CTextUI::SetShowHtml(bool bShowHtml) {
  m_bShowHtml = bShowHtml;
  ParseMarkup();
  // Toggling changes the shown text and the links, so the control is repainted.
  Invalidate();
}

CDuiString* CTextUI::GetLinkContent(int iIndex) {
  // Returns a pointer into m_links, which the next ParseMarkup clears.
  if (iIndex < 0 || iIndex >= GetLinkCount()) return nullptr;
  return &m_links[iIndex].target;
}

void CTextUI::ParseMarkup() {
  // Old links always go first. With markup off the text is shown as written and no link exists.
  m_links.clear();
  if (!m_bShowHtml) {
    m_sShown = m_sText;
    return;
  }
  // {a target}text{/a}, {a}target{/a} and {n}; other braces stay as they are.
  const std::u16string& s = m_sText.str();
  std::u16string shown;
  Link open{-1, -1, CDuiString()};
  bool inLink = false;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == u'{') {
      // A '{' without a later '}' falls through and is copied as a plain character.
      size_t close = s.find(u'}', i);
      if (close != std::u16string::npos) {
        std::u16string tag = s.substr(i + 1, close - i - 1);
        if (tag == u"n") {
          shown += u'\n';
          i = close + 1;
          continue;
        }
        // "{a}" or "{a target}" opens a link only when none is open, so a nested opener stays
        // literal. For example, "{a t}go{/a}" gives target "t", shown text "go" and the link [0,
        // 2).
        if (!inLink && (tag == u"a" || tag.rfind(u"a ", 0) == 0)) {
          open = Link{static_cast<int>(shown.size()), -1,
                      CDuiString(tag.size() > 2 ? tag.substr(2) : std::u16string())};
          inLink = true;
          i = close + 1;
          continue;
        }
        // A "{/a}" with no open link is kept literally. An "{a}" never closed adds no link, but
        // its text still shows.
        if (inLink && tag == u"/a") {
          open.end = static_cast<int>(shown.size());
          // For "{a}go{/a}" the target becomes "go".
          if (open.target.IsEmpty()) open.target = shown.substr(open.start);
          m_links.push_back(open);
          inLink = false;
          i = close + 1;
          continue;
        }
      }
    }
    // Other characters, unknown tags and stray braces are copied one at a time. For an unknown tag
    // only its '{' is consumed here, and the rest follows on later turns.
    shown += s[i++];
  }
  m_sShown = shown;
}

int CTextUI::LinkAt(POINT pt) {
  // Without links there is nothing to hit. Without a manager there is no font to lay out with.
  if (m_links.empty() || !m_pManager) return -1;
  RECT rc = TextRect();
  // A 1x1 surface is made only to get a cairo context for building the layout.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  std::vector<int> offsets;
  std::string utf8 = render::Utf8(m_sShown, &offsets);
  PangoLayout* layout = render::CreateLayout(cr, m_pManager->GetFontInfo(m_iFont), utf8,
                                             rc.right - rc.left, m_uTextStyle);
  // The point is made relative to the layout's origin: the text rectangle's left edge and the top
  // that LayoutTop computes.
  int top = render::LayoutTop(layout, rc, m_uTextStyle);
  int index = -1, trailing = 0;
  int found = -1;
  // The call returns false for points outside the laid-out text, and found then stays -1.
  if (pango_layout_xy_to_index(layout, (pt.x - rc.left) * PANGO_SCALE, (pt.y - top) * PANGO_SCALE,
                               &index, &trailing)) {
    for (size_t i = 0; i < m_links.size(); ++i) {
      // Compares byte offsets against the half-open range [start, end), so the first link that
      // contains the byte wins.
      if (index >= offsets[m_links[i].start] && index < offsets[m_links[i].end]) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return found;
}

void CTextUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::u16string name = pstrName;
  // "showhtml" reparses the text at once. "linkcolor" is only stored and takes effect at the next
  // PaintText.
  if (name == u"showhtml")
    SetShowHtml(ParseBool(pstrValue));
  else if (name == u"linkcolor")
    m_dwLinkColor = ParseColor(pstrValue);
  else
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CTextUI::DoEvent(TEventUI& event) {
  // A press on a link is remembered and kept from the label. A press elsewhere stores -1 and goes
  // on to the base class.
  if (event.Type == UIEVENT_BUTTONDOWN && IsEnabled()) {
    m_iPressedLink = LinkAt(event.ptMouse);
    if (m_iPressedLink >= 0) return;
  } else if (event.Type == UIEVENT_BUTTONUP) {
    // Release is checked even when disabled, so the pressed link is always reset.
    int link = LinkAt(event.ptMouse);
    bool clicked = link >= 0 && link == m_iPressedLink;
    m_iPressedLink = -1;
    if (clicked && m_pManager && IsEnabled()) {
      // wParam carries the link's index, which GetLinkContent accepts.
      m_pManager->SendNotify(this, DUI_MSGTYPE_LINK, static_cast<WPARAM>(link));
      return;
    }
  }
  CLabelUI::DoEvent(event);
}

void CTextUI::PaintText(cairo_t* cr) {
  // Empty shown text draws nothing, not even link decorations.
  if (m_sShown.IsEmpty()) return;
  RECT rc = TextRect();
  std::vector<int> offsets;
  std::string utf8 = render::Utf8(m_sShown, &offsets);
  PangoLayout* layout = render::CreateLayout(cr, m_pManager ? m_pManager->GetFontInfo(m_iFont) : nullptr,
                                             utf8, rc.right - rc.left, m_uTextStyle);
  if (!m_links.empty()) {
    PangoAttrList* attrs = pango_layout_get_attributes(layout);
    // The layout's existing attributes are copied so they are not changed in place, and a new list
    // is made when it has none.
    attrs = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
    for (const Link& link : m_links) {
      // Multiplying by 257 scales 8-bit channels to Pango's 16-bit range: 255 * 257 = 65535.
      PangoAttribute* color = pango_attr_foreground_new(ColorRed(m_dwLinkColor) * 257,
                                                        ColorGreen(m_dwLinkColor) * 257,
                                                        ColorBlue(m_dwLinkColor) * 257);
      PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      color->start_index = underline->start_index = offsets[link.start];
      color->end_index = underline->end_index = offsets[link.end];
      pango_attr_list_insert(attrs, color);
      pango_attr_list_insert(attrs, underline);
    }
    pango_layout_set_attributes(layout, attrs);
    // The layout keeps its own reference to the list, so this one is dropped.
    pango_attr_list_unref(attrs);
  }
  // The disabled colour applies only when the control is disabled and that colour is nonzero.
  DWORD color = IsEnabled() || !m_dwDisabledTextColor ? m_dwTextColor : m_dwDisabledTextColor;
  // A text colour of 0 falls back to opaque black.
  render::ShowLayout(cr, layout, rc, m_uTextStyle, color ? color : 0xFF000000);
  g_object_unref(layout);
}

}  // namespace DuiLib
