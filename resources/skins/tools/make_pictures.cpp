// Draws every picture the skins and the client use into a folder: covers of
// the four editions, state marks of the book grid, icons and banners.
// Usage: make_pictures <output folder>
#include <cmath>
#include <cstdio>
#include <string>

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

namespace {

struct Rgb {
  double r, g, b;
};

// Splits 0xRRGGBB into channels from 0 to 1; 0xD9534F gives about 0.851, 0.325, 0.310.
Rgb Hex(unsigned v) { return Rgb{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

Rgb Grey(Rgb c) {
  // Weighted luminance: white stays 1.0, and 0xD9534F becomes about 0.255 + 0.192 + 0.034 = 0.481.
  double y = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  return Rgb{y, y, y};
}

void Set(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Each corner is a quarter circle of radius r, traced clockwise from the top right; cairo joins
  // the arcs with straight edges.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Text centred on (cx, cy).
void Text(cairo_t* cr, const std::string& text, double size, double cx, double cy, Rgb color,
          bool bold = true) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei");
  // Absolute size is in device units, so size is the text height in pixels.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  int w, h;
  pango_layout_get_pixel_size(layout, &w, &h);
  Set(cr, color);
  // move_to sets the layout's top-left corner, so half the pixel size is subtracted;
  // 100-pixel-wide text centred at 165 starts at x 115.
  cairo_move_to(cr, cx - w / 2.0, cy - h / 2.0);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

bool SavePng(cairo_surface_t* s, const std::string& path) {
  return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool SaveJpeg(cairo_surface_t* s, const std::string& path) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  // An RGB pixbuf without alpha, 8 bits per channel, the same size as the surface.
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  unsigned char* src = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  guchar* dst = gdk_pixbuf_get_pixels(pb);
  int dstStride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // ARGB32 stores each pixel as a native-endian 32-bit word with alpha in the top byte, so the
      // shifts pick red, green and blue on any byte order, and alpha is dropped.
      uint32_t p = reinterpret_cast<uint32_t*>(src + y * stride)[x];
      guchar* d = dst + y * dstStride + x * 3;
      d[0] = (p >> 16) & 255;
      d[1] = (p >> 8) & 255;
      d[2] = p & 255;
    }
  GError* error = nullptr;
  // JPEG quality 92; ok is false when the save fails, and any error is freed.
  bool ok = gdk_pixbuf_save(pb, path.c_str(), "jpeg", &error, "quality", "92", nullptr);
  if (error) g_error_free(error);
  g_object_unref(pb);
  return ok;
}

struct Edition {
  const char* code;
  const char* subject;
  unsigned color;   // main colour
  unsigned accent;  // second colour
};

// Codes become parts of file names; colours are 0xRRGGBB for Hex.
const Edition kEditions[] = {
    {"by", "语文", 0xD9534F, 0xF0AD4E},
    {"hm", "数学", 0x2E86DE, 0x48C9B0},
    {"dm", "数学", 0x27AE60, 0xF4D03F},
    {"bd", "道德与法治", 0x8E44AD, 0xEC7063},
};

const int kCoverW = 250, kCoverH = 136;

// An open book drawn in the cover's lower left.
void Book(cairo_t* cr, double x, double y, double s, Rgb page, Rgb line) {
  Set(cr, page);
  // The left page curves up from (x, y+6s) to the spine at x+32s, runs down it and curves back.
  // The right page mirrors it, so at s = 1 the book is 64 by 40.
  cairo_move_to(cr, x, y + 6 * s);
  cairo_curve_to(cr, x + 14 * s, y, x + 26 * s, y, x + 32 * s, y + 6 * s);
  cairo_line_to(cr, x + 32 * s, y + 40 * s);
  cairo_curve_to(cr, x + 26 * s, y + 34 * s, x + 14 * s, y + 34 * s, x, y + 40 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, x + 64 * s, y + 6 * s);
  cairo_curve_to(cr, x + 50 * s, y, x + 38 * s, y, x + 32 * s, y + 6 * s);
  cairo_line_to(cr, x + 32 * s, y + 40 * s);
  cairo_curve_to(cr, x + 38 * s, y + 34 * s, x + 50 * s, y + 34 * s, x + 64 * s, y + 40 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  Set(cr, line, 0.6);
  cairo_set_line_width(cr, 1.2 * s);
  // Four pairs of text lines at y+12s, 18s, 24s and 30s, each sloping up toward the spine.
  for (int i = 0; i < 4; ++i) {
    double ly = y + (12 + i * 6) * s;
    cairo_move_to(cr, x + 6 * s, ly);
    cairo_line_to(cr, x + 26 * s, ly - 2 * s);
    cairo_move_to(cr, x + 38 * s, ly - 2 * s);
    cairo_line_to(cr, x + 58 * s, ly);
  }
  cairo_stroke(cr);
}

cairo_surface_t* Cover(const Edition& e, bool grey, bool comingSoon) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCoverW, kCoverH);
  cairo_t* cr = cairo_create(s);
  Rgb main = Hex(e.color), accent = Hex(e.accent);
  // Coming-soon colours replace the edition's; grey is applied after, so both flags give grey
  // placeholder colours.
  if (comingSoon) {
    main = Hex(0xB8C2CC);
    accent = Hex(0xDDE3E9);
  }
  if (grey) {
    main = Grey(main);
    accent = Grey(accent);
  }
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, kCoverW, kCoverH);
  cairo_pattern_add_color_stop_rgb(bg, 0, main.r, main.g, main.b);
  // The gradient runs from main at the top left to 75% of main at the bottom right; a red of 0.851
  // ends at about 0.638.
  cairo_pattern_add_color_stop_rgb(bg, 1, main.r * 0.75, main.g * 0.75, main.b * 0.75);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);
  // Soft circles for depth.
  Set(cr, accent, 0.35);
  // The circles reach past the edges; cairo clips them to the surface.
  cairo_arc(cr, kCoverW - 30, 20, 60, 0, 2 * M_PI);
  cairo_fill(cr);
  Set(cr, Rgb{1, 1, 1}, 0.12);
  cairo_arc(cr, 40, kCoverH + 10, 70, 0, 2 * M_PI);
  cairo_fill(cr);
  // At (18, 70) and scale 1 the book fills x 18 to 82 and y 70 to 110.
  Book(cr, 18, 70, 1.0, Rgb{1, 1, 1}, main);
  Rgb white{1, 1, 1};
  // size() counts UTF-8 bytes, three per CJK character: a two-character subject is 6 bytes and
  // gets 38, a five-character one is 15 and gets 26.
  double size = std::string(e.subject).size() > 6 ? 26 : 38;
  Text(cr, e.subject, size, 165, 58, white);
  Text(cr, comingSoon ? "敬请期待" : "多媒体教学课件", 14, 165, 100, white, false);
  cairo_destroy(cr);
  return s;
}

// The caller receives both the surface and the context and must destroy the context; main's
// lambdas destroy the surface.
cairo_surface_t* Canvas(int w, int h, cairo_t** cr) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  *cr = cairo_create(s);
  return s;
}

cairo_surface_t* PillButton(const std::string& text, unsigned color) {
  cairo_t* cr;
  cairo_surface_t* s = Canvas(54, 22, &cr);
  // The 0.5 inset and a radius of half the 21-pixel height make both ends full semicircles.
  RoundRect(cr, 0.5, 0.5, 53, 21, 10.5);
  Set(cr, Hex(color));
  cairo_fill(cr);
  Text(cr, text, 12, 27, 11, Rgb{1, 1, 1});
  cairo_destroy(cr);
  return s;
}

// The paused mark: a round play button, bright or dim for the blink.
cairo_surface_t* PausedMark(double alpha) {
  cairo_t* cr;
  cairo_surface_t* s = Canvas(48, 48, &cr);
  // alpha scales the dark disc and the white parts alike, so the dim frame fades the whole mark;
  // main writes frames at 1.0 and 0.45.
  Set(cr, Hex(0x000000), 0.35 * alpha);
  cairo_arc(cr, 24, 24, 23, 0, 2 * M_PI);
  cairo_fill(cr);
  Set(cr, Rgb{1, 1, 1}, alpha);
  cairo_set_line_width(cr, 2.5);
  cairo_arc(cr, 24, 24, 20, 0, 2 * M_PI);
  cairo_stroke(cr);
  // A right-pointing triangle with corners (19,14), (34,24) and (19,34).
  cairo_move_to(cr, 19, 14);
  cairo_line_to(cr, 34, 24);
  cairo_line_to(cr, 19, 34);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  return s;
}

cairo_surface_t* Logo() {
  cairo_t* cr;
  cairo_surface_t* s = Canvas(56, 56, &cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 56, 56);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.18, 0.53, 0.87);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.10, 0.33, 0.62);
  // A disc of radius 27 in the 56-pixel square, leaving a one-pixel margin.
  cairo_arc(cr, 28, 28, 27, 0, 2 * M_PI);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  Set(cr, Rgb{1, 1, 1});
  cairo_set_line_width(cr, 2);
  cairo_arc(cr, 28, 28, 23, 0, 2 * M_PI);
  cairo_stroke(cr);
  Text(cr, "校", 26, 28, 28, Rgb{1, 1, 1});
  cairo_destroy(cr);
  return s;
}

cairo_surface_t* Icon(const std::string& kind, unsigned color, int size = 28) {
  cairo_t* cr;
  cairo_surface_t* s = Canvas(size, size, &cr);
  Set(cr, Hex(color));
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  double c = size / 2.0;
  // An unrecognised kind draws nothing and returns a transparent canvas.
  if (kind == "close") {
    cairo_move_to(cr, c - 6, c - 6);
    cairo_line_to(cr, c + 6, c + 6);
    cairo_move_to(cr, c + 6, c - 6);
    cairo_line_to(cr, c - 6, c + 6);
    cairo_stroke(cr);
  } else if (kind == "min") {
    cairo_move_to(cr, c - 6, c + 1);
    cairo_line_to(cr, c + 6, c + 1);
    cairo_stroke(cr);
  } else if (kind == "menu") {
    // Three bars 14 pixels wide and 5 pixels apart.
    for (int i = -1; i <= 1; ++i) {
      cairo_move_to(cr, c - 7, c + i * 5);
      cairo_line_to(cr, c + 7, c + i * 5);
    }
    cairo_stroke(cr);
  } else if (kind == "msg") {
    // An envelope: a 16 by 12 outline with a V-shaped flap reaching the centre.
    cairo_rectangle(cr, c - 8, c - 6, 16, 12);
    cairo_move_to(cr, c - 8, c - 6);
    cairo_line_to(cr, c, c + 1);
    cairo_line_to(cr, c + 8, c - 6);
    cairo_stroke(cr);
  } else if (kind == "info") {
    cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    // The mark is 60% of size, so at size 40 it is 24 pixels, white on a disc of radius 19.
    Text(cr, "!", size * 0.6, c, c, Rgb{1, 1, 1});
  }
  cairo_destroy(cr);
  return s;
}

// The unread mark: a red dot in a white ring, which stands out on every
// edition's header colour (a red one included) as on white.
cairo_surface_t* UnreadMark() {
  cairo_t* cr;
  cairo_surface_t* s = Canvas(14, 14, &cr);
  // Discs of radius 7, 6.2 and 4.2: the shadow, then the white ring, then the red dot.
  Set(cr, Hex(0x000000), 0.25);
  cairo_arc(cr, 7, 7, 7, 0, 2 * M_PI);
  cairo_fill(cr);
  Set(cr, Rgb{1, 1, 1});
  cairo_arc(cr, 7, 7, 6.2, 0, 2 * M_PI);
  cairo_fill(cr);
  Set(cr, Hex(0xFF1F1F));
  cairo_arc(cr, 7, 7, 4.2, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  return s;
}

cairo_surface_t* Badge() {
  cairo_t* cr;
  cairo_surface_t* s = Canvas(56, 22, &cr);
  RoundRect(cr, 0.5, 0.5, 55, 21, 4);
  Set(cr, Hex(0x27AE60));
  cairo_fill(cr);
  Text(cr, "已缓存", 12, 28, 11, Rgb{1, 1, 1});
  cairo_destroy(cr);
  return s;
}

// A banner of soft shapes for the sign-in window's head.
cairo_surface_t* Banner(int w, int h) {
  cairo_t* cr;
  cairo_surface_t* s = Canvas(w, h, &cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.50, 0.86);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.09, 0.30, 0.60);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  Set(cr, Rgb{1, 1, 1}, 0.10);
  // Two translucent circles mostly beyond the edges, so only their arcs show.
  cairo_arc(cr, w * 0.85, h * 0.2, h * 0.8, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, w * 0.1, h * 1.1, h * 0.7, 0, 2 * M_PI);
  cairo_fill(cr);
  // The scale follows the height: at 130 it is 1.625, so the book is about 104 by 65 at (33.6,
  // 32.5).
  Book(cr, w * 0.08, h * 0.25, h / 80.0, Rgb{1, 1, 1}, Rgb{0.16, 0.5, 0.86});
  cairo_destroy(cr);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2, apart from 1 for a failed write.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures <output folder>\n");
    return 2;
  }
  // The folder is not created here; writes into a missing folder fail.
  std::string out = std::string(argv[1]) + "/";
  bool ok = true;
  auto png = [&](cairo_surface_t* s, const std::string& name) {
    // The save comes before && ok, so every picture is attempted even after an earlier failure.
    ok = SavePng(s, out + name) && ok;
    cairo_surface_destroy(s);
  };
  auto jpg = [&](cairo_surface_t* s, const std::string& name) {
    ok = SaveJpeg(s, out + name) && ok;
    cairo_surface_destroy(s);
  };
  for (const Edition& e : kEditions) {
    std::string code = e.code;
    // Each edition gives three covers; code "by" gives by_color.jpg, by_black.jpg and
    // comingsoon_by.jpg.
    jpg(Cover(e, false, false), code + "_color.jpg");
    jpg(Cover(e, true, false), code + "_black.jpg");
    jpg(Cover(e, false, true), "comingsoon_" + code + ".jpg");
  }
  png(Logo(), "logo.png");
  png(PillButton("下载", 0x2E86DE), "download.png");
  png(PillButton("暂停", 0xF39C12), "downloading.png");
  // Two frames of the paused mark, bright and dim.
  png(PausedMark(1.0), "waiting.png");
  png(PausedMark(0.45), "waiting1.png");
  png(Badge(), "badge.png");
  png(UnreadMark(), "reddot.png");
  png(Icon("close", 0xFFFFFF), "close.png");
  png(Icon("close", 0x5A6B7B), "close_dark.png");
  png(Icon("min", 0xFFFFFF), "min.png");
  png(Icon("menu", 0xFFFFFF), "menu.png");
  png(Icon("msg", 0xFFFFFF), "msg.png");
  png(Icon("info", 0x2E86DE, 40), "info.png");
  png(Banner(420, 130), "banner.png");
  if (!ok) std::fprintf(stderr, "make_pictures: could not write every picture to %s\n", out.c_str());
  // Exits with 1 when any picture failed, 0 when all were written.
  return ok ? 0 : 1;
}
