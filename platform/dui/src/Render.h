// Drawing helpers shared by the controls: colours, rounded rectangles,
// images described by skin strings, and text through pango.
#pragma once

#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "dui/UIManager.h"

namespace DuiLib::render {

void SetColor(cairo_t* cr, DWORD argb);
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
void FillRect(cairo_t* cr, const RECT& rc, DWORD argb, int radius = 0);
void StrokeRect(cairo_t* cr, const RECT& rc, DWORD argb, int width, int radius = 0);

// Parses an image description (see CControlUI::SetBkImage) and draws it into
// rcItem; false when the image is not available.
bool DrawImage(cairo_t* cr, CPaintManagerUI* manager, const RECT& rcItem, LPCWSTR spec);

// UTF-8 of a UTF-16 text; byteOffsets (when given) receives the byte offset
// of every UTF-16 index, plus one entry for the end.
std::string Utf8(const CDuiString& text, std::vector<int>* byteOffsets = nullptr);

// A layout of the text in the rectangle's width with the font and DT_* style.
PangoLayout* CreateLayout(cairo_t* cr, const TFontInfo* font, const std::string& utf8, int width,
                          UINT style);
// Draws a layout into rc by the vertical part of the style.
void ShowLayout(cairo_t* cr, PangoLayout* layout, const RECT& rc, UINT style, DWORD color);
// The top of a layout placed in rc by the style.
int LayoutTop(PangoLayout* layout, const RECT& rc, UINT style);
void DrawText(cairo_t* cr, CPaintManagerUI* manager, const RECT& rc, const CDuiString& text,
              DWORD color, int font, UINT style);

bool Intersect(RECT& out, const RECT& a, const RECT& b);
bool Contains(const RECT& rc, POINT pt);

}  // namespace DuiLib::render
