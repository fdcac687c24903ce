// Bitmap handles (HBITMAP) of the framework: each holds a cairo image.
#pragma once

#include <string>

#include <cairo.h>

#include <windows.h>

namespace DuiLib::bitmap {

// A handle owning one reference to the surface.
HBITMAP FromSurface(cairo_surface_t* surface);
// The surface of a handle (borrowed), or null for anything that is not one.
cairo_surface_t* Surface(HBITMAP handle);
void Delete(HBITMAP handle);

// Loads a PNG, JPEG or any other format that gdk-pixbuf reads into a
// premultiplied ARGB image; null when the file cannot be read. A file read
// before and unchanged since gives the picture decoded then, which nobody
// may change.
cairo_surface_t* LoadFile(const std::string& posixPath);

}  // namespace DuiLib::bitmap
