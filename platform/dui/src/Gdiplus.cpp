/*
 * Implements the picture part of GDI+ on cairo. Bitmap loads through the shared bitmap cache, and
 * GetHBITMAP flattens the picture onto a background in a new surface that it wraps as a framework
 * bitmap handle. Startup and shutdown only check their arguments, since there is no library state
 * to create.
 */
#include <gdiplus.h>

#include <sys/stat.h>

#include <cairo.h>

#include "Bitmap.h"
#include "winapi/paths.h"

namespace Gdiplus {

// Only version 1 is accepted, and on success the token is always set to 1.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
  if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
  *token = 1;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

Image::~Image() {
  if (surface_) cairo_surface_destroy(surface_);
}

UINT Image::GetWidth() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }

UINT Image::GetHeight() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

// Missing paths and directories give FileNotFound before any decoding is tried; a file that
// gdk-pixbuf cannot parse gives UnknownImageFormat.
Bitmap::Bitmap(const WCHAR* filename, BOOL) {
  std::string posix = filename ? winapi::PosixPath(filename) : std::string();
  struct stat st;
  if (posix.empty() || stat(posix.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    status_ = FileNotFound;
    return;
  }
  surface_ = DuiLib::bitmap::LoadFile(posix);
  if (!surface_) status_ = UnknownImageFormat;
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
  return new Bitmap(filename, useEmbeddedColorManagement);
}

Status Bitmap::GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn) {
  if (!hbmReturn) return InvalidParameter;
  *hbmReturn = nullptr;
  // A bitmap whose load failed reports that same failure again.
  if (!surface_) return status_ == Ok ? GenericError : status_;
  int width = cairo_image_surface_get_width(surface_);
  int height = cairo_image_surface_get_height(surface_);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(copy);
  ARGB bg = colorBackground.GetValue();
  // A zero alpha byte skips the background fill, so the copy keeps the picture's own transparency.
  if (bg >> 24) {
    cairo_set_source_rgba(cr, ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0,
                          (bg & 0xFF) / 255.0, (bg >> 24) / 255.0);
    cairo_paint(cr);
  }
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  *hbmReturn = DuiLib::bitmap::FromSurface(copy);
  // FromSurface holds its own reference, so dropping the local one leaves the handle as the sole
  // owner.
  cairo_surface_destroy(copy);
  return *hbmReturn ? Ok : OutOfMemory;
}

}  // namespace Gdiplus
