/*
 * Draws the framework's controls with cairo and Pango: colour fills and outlines with optional
 * rounded corners, skin images described by a small attribute syntax and drawn scaled or stretched
 * in nine parts, and text laid out in a rectangle. DrawImage resolves a file name through the
 * paint manager's image table to a bitmap handle and then to its cairo surface. DrawText converts
 * the UTF-16 text to UTF-8, builds a Pango layout from the manager's font entry and the DT_*
 * style, and shows it clipped to the rectangle. Intersect and Contains treat rectangles as
 * excluding their right and bottom edges.
 */
#include "Render.h"

#include <algorithm>
#include <cmath>

#include "Bitmap.h"
#include "Attributes.h"

namespace DuiLib::render {

// Scales each 8-bit channel of the packed colour to cairo's 0 to 1 range.
void SetColor(cairo_t* cr, DWORD argb) {
  cairo_set_source_rgba(cr, ColorRed(argb) / 255.0, ColorGreen(argb) / 255.0,
                        ColorBlue(argb) / 255.0, ColorAlpha(argb) / 255.0);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // The radius is capped at half the shorter side, so a 20x10 box with radius 8 gets radius 5 and
  // fully rounded ends.
  radius = std::min({radius, w / 2, h / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // The corner arcs run clockwise from the top right; the new sub-path keeps cairo from drawing a
  // line from any current point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void FillRect(cairo_t* cr, const RECT& rc, DWORD argb, int radius) {
  // Zero alpha, and empty or inverted rectangles, draw nothing.
  if (ColorAlpha(argb) == 0 || rc.right <= rc.left || rc.bottom <= rc.top) return;
  SetColor(cr, argb);
  RoundedRectPath(cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, radius);
  cairo_fill(cr);
}

void StrokeRect(cairo_t* cr, const RECT& rc, DWORD argb, int width, int radius) {
  if (ColorAlpha(argb) == 0 || width <= 0) return;
  SetColor(cr, argb);
  cairo_set_line_width(cr, width);
  // Cairo centres strokes on the path, so insetting by half the width keeps the line inside rc;
  // e.g. width 2 puts the path from left+1 to right-1.
  double inset = width / 2.0;
  RoundedRectPath(cr, rc.left + inset, rc.top + inset, rc.right - rc.left - width,
                  rc.bottom - rc.top - width, radius);
  cairo_stroke(cr);
}

namespace {

// Parsed form of an image string; hasSource and hasDest record whether the attribute appeared,
// since an explicit rectangle must override the defaults even when it is zero.
struct ImageSpec {
  CDuiString file;
  RECT source{0, 0, 0, 0};
  RECT dest{0, 0, 0, 0};
  RECT corner{0, 0, 0, 0};
  bool hasSource = false;
  bool hasDest = false;
  int fade = 255;
};

// A string with no '=' is taken whole as the file name; otherwise it is read as name='value'
// pairs, with unknown names ignored, e.g. file='btn.png' source='0,0,20,20' corner='4,4,4,4'.
ImageSpec ParseSpec(LPCWSTR text) {
  ImageSpec spec;
  std::u16string s = text ? text : u"";
  if (s.find(u'=') == std::u16string::npos) {
    spec.file = s;
    return spec;
  }
  for (const auto& [name, value] : ParseAttributeList(s.c_str())) {
    if (name == u"file") {
      spec.file = value;
    } else if (name == u"source") {
      spec.source = ParseRect(value);
      spec.hasSource = true;
    } else if (name == u"dest") {
      spec.dest = ParseRect(value);
      spec.hasDest = true;
    } else if (name == u"corner") {
      spec.corner = ParseRect(value);
    } else if (name == u"fade") {
      spec.fade = ParseInt(value);
    }
  }
  return spec;
}

// Maps the source rectangle onto the destination by clipping to the destination, then translating
// and scaling; PAD extends the edge pixels so scaling does not blend in transparent pixels from
// outside the image.
void DrawPart(cairo_t* cr, cairo_surface_t* image, double sx, double sy, double sw, double sh,
              double dx, double dy, double dw, double dh, double alpha) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  cairo_scale(cr, dw / sw, dh / sh);
  cairo_set_source_surface(cr, image, -sx, -sy);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace

bool DrawImage(cairo_t* cr, CPaintManagerUI* manager, const RECT& rcItem, LPCWSTR text) {
  if (!manager || !text || !*text) return false;
  ImageSpec spec = ParseSpec(text);
  if (spec.file.IsEmpty()) return false;
  // info->nX and nY give the full source size used below when no source attribute is present.
  const TImageInfo* info = manager->GetImageEx(spec.file);
  if (!info) return false;
  cairo_surface_t* image = bitmap::Surface(info->hBitmap);
  if (!image) return false;

  RECT dest = rcItem;
  // dest offsets are relative to rcItem; e.g. rcItem.left 100 with dest='2,2,18,18' draws from x
  // 102 to 118.
  if (spec.hasDest) {
    dest = RECT{rcItem.left + spec.dest.left, rcItem.top + spec.dest.top,
                rcItem.left + spec.dest.right, rcItem.top + spec.dest.bottom};
  }
  RECT src{0, 0, info->nX, info->nY};
  if (spec.hasSource) src = spec.source;
  // fade becomes an alpha between 0 and 1, with out-of-range values clamped, so fade=300 draws
  // fully opaque.
  double alpha = std::clamp(spec.fade, 0, 255) / 255.0;
  const RECT& c = spec.corner;
  double sw = src.right - src.left, sh = src.bottom - src.top;
  double dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  // An all-zero corner means a single scaled draw of the whole source.
  if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
    DrawPart(cr, image, src.left, src.top, sw, sh, dest.left, dest.top, dw, dh, alpha);
    return true;
  }
  // Nine parts: corners keep their size, edges and middle stretch.
  double sxs[4] = {double(src.left), double(src.left + c.left), double(src.right - c.right),
                   double(src.right)};
  double sys[4] = {double(src.top), double(src.top + c.top), double(src.bottom - c.bottom),
                   double(src.bottom)};
  // Grid lines split both rectangles at the corner widths; e.g. a 20-wide source with corner left
  // and right of 4 into a 100-wide dest maps columns 4, 12, 4 onto 4, 92, 4.
  double dxs[4] = {double(dest.left), double(dest.left + c.left), double(dest.right - c.right),
                   double(dest.right)};
  double dys[4] = {double(dest.top), double(dest.top + c.top), double(dest.bottom - c.bottom),
                   double(dest.bottom)};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      DrawPart(cr, image, sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row],
               dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row], alpha);
  return true;
}

// Encodes UTF-16 as UTF-8, joining surrogate pairs and replacing lone surrogates with U+FFFD.
// byteOffsets, when given, maps each code-unit index plus one past the end to a byte offset, with
// both halves of a pair mapping to the pair's start; e.g. 'a' followed by one pair gives 0, 1, 1,
// 5.
std::string Utf8(const CDuiString& text, std::vector<int>* byteOffsets) {
  const std::u16string& s = text.str();
  std::string out;
  out.reserve(s.size() * 3);
  if (byteOffsets) byteOffsets->assign(s.size() + 1, 0);
  for (size_t i = 0; i < s.size(); ++i) {
    if (byteOffsets) (*byteOffsets)[i] = static_cast<int>(out.size());
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] < 0xE000) {
      // E.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
      if (byteOffsets) (*byteOffsets)[i] = static_cast<int>(out.size());
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  if (byteOffsets) (*byteOffsets)[s.size()] = static_cast<int>(out.size());
  return out;
}

// The caller owns the returned layout and must g_object_unref it; the size is the font entry's
// iSize as an absolute size, or 12 with no font.
PangoLayout* CreateLayout(cairo_t* cr, const TFontInfo* font, const std::string& utf8, int width,
                          UINT style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  // The skin's face first, then a CJK face that Debian ships.
  std::string family = font ? Utf8(font->sFontName) : std::string();
  family += family.empty() ? "WenQuanYi Micro Hei,sans-serif" : ",WenQuanYi Micro Hei,sans-serif";
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_absolute_size(desc, (font ? font->iSize : 12) * PANGO_SCALE);
  if (font && font->bBold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  if (font && font->bItalic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  if (font && font->bUnderline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  // The width is at least one pixel, so a zero or negative width still sets a limit; single-line
  // text is ellipsized at the end instead of wrapped.
  pango_layout_set_width(layout, std::max(width, 1) * PANGO_SCALE);
  if (style & DT_SINGLELINE) {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  } else {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  // With neither flag the layout stays left aligned, and DT_CENTER wins when both are set.
  if (style & DT_CENTER)
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  else if (style & DT_RIGHT)
    pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
  return layout;
}

// Pango aligns only horizontally, so the vertical position is computed here; e.g. a 16-pixel
// layout in a 30-pixel rect with DT_VCENTER starts 7 below rc.top, and taller text gets a negative
// offset that ShowLayout's clip cuts.
int LayoutTop(PangoLayout* layout, const RECT& rc, UINT style) {
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  int height = rc.bottom - rc.top;
  if (style & DT_VCENTER) return rc.top + (height - h) / 2;
  if (style & DT_BOTTOM) return rc.bottom - h;
  return rc.top;
}

void ShowLayout(cairo_t* cr, PangoLayout* layout, const RECT& rc, UINT style, DWORD color) {
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  cairo_clip(cr);
  SetColor(cr, color);
  cairo_move_to(cr, rc.left, LayoutTop(layout, rc, style));
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

void DrawText(cairo_t* cr, CPaintManagerUI* manager, const RECT& rc, const CDuiString& text,
              DWORD color, int font, UINT style) {
  if (text.IsEmpty() || rc.right <= rc.left || rc.bottom <= rc.top) return;
  const TFontInfo* info = manager ? manager->GetFontInfo(font) : nullptr;
  PangoLayout* layout = CreateLayout(cr, info, Utf8(text), rc.right - rc.left, style);
  // A colour of 0 is drawn as opaque black.
  ShowLayout(cr, layout, rc, style, color ? color : 0xFF000000);
  g_object_unref(layout);
}

bool Intersect(RECT& out, const RECT& a, const RECT& b) {
  out.left = std::max(a.left, b.left);
  out.top = std::max(a.top, b.top);
  out.right = std::min(a.right, b.right);
  out.bottom = std::min(a.bottom, b.bottom);
  // An empty overlap is reset to an all-zero rect, so callers can test either the return value or
  // out.
  if (out.left >= out.right || out.top >= out.bottom) {
    out = RECT{0, 0, 0, 0};
    return false;
  }
  return true;
}

bool Contains(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace DuiLib::render
