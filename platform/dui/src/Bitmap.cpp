#include "Bitmap.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace DuiLib::bitmap {
namespace {

constexpr uint32_t kMagic = 0x424D5031;  // "BMP1"

struct BitmapObject {
  uint32_t magic = kMagic;
  cairo_surface_t* surface = nullptr;
};

}  // namespace

HBITMAP FromSurface(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  auto* object = new BitmapObject;
  object->surface = cairo_surface_reference(surface);
  return reinterpret_cast<HBITMAP>(object);
}

cairo_surface_t* Surface(HBITMAP handle) {
  auto* object = reinterpret_cast<BitmapObject*>(handle);
  if (!object || object->magic != kMagic) return nullptr;
  return object->surface;
}

void Delete(HBITMAP handle) {
  auto* object = reinterpret_cast<BitmapObject*>(handle);
  if (!object || object->magic != kMagic) return;
  object->magic = 0;
  cairo_surface_destroy(object->surface);
  delete object;
}

cairo_surface_t* LoadFile(const std::string& posixPath) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(posixPath.c_str(), &error);
  if (!pixbuf) {
    if (error) g_error_free(error);
    return nullptr;
  }
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
  int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  int dstStride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const guchar* s = src + static_cast<size_t>(y) * srcStride;
    auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
    for (int x = 0; x < width; ++x, s += channels) {
      uint32_t a = hasAlpha ? s[3] : 255;
      uint32_t r = s[0] * a / 255, g = s[1] * a / 255, b = s[2] * a / 255;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  g_object_unref(pixbuf);
  return surface;
}

}  // namespace DuiLib::bitmap
