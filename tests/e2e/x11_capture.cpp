// Saves what an X window shows (or the whole screen) as a PNG file, for the
// end-to-end tests' screenshots: x11_capture WINDOW-ID|root OUTPUT.png
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOW-ID|root OUTPUT.png\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  // strtoul with base 0 takes decimal, 0x-prefixed hex or 0-prefixed octal ids; text that does not
  // parse yields 0.
  const Window window = std::strcmp(argv[1], "root") == 0
                            ? DefaultRootWindow(display)
                            : static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) {
    std::fprintf(stderr, "no such window\n");
    return 1;
  }
  // Reads the whole window from its origin in ZPixmap layout; a null image is what this code
  // reports as not viewable.
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "window not viewable\n");
    return 1;
  }
  // RGB24 keeps each pixel in a 32-bit word whose top byte is unused, which is why each pixel
  // below is masked to its low 24 bits.
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < attributes.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < attributes.width; ++x) {
      row[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    }
  }
  // Cairo must be told that its data buffer was written directly before the surface is read to
  // make the PNG.
  cairo_surface_mark_dirty(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  XDestroyImage(image);
  XCloseDisplay(display);
  // The exit status is 0 only when the PNG was written; a usage error gives 2 and every other
  // failure gives 1.
  return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
