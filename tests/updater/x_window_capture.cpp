// Saves an X window as PNG and prints how many of its pixels have a given
// colour (the progress bar's), in the whole window or in a rectangle of it,
// so a test sees a bar grow between captures.
//   x_window_capture WINDOW-ID OUT.png RRGGBB [X Y WIDTH HEIGHT]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 8) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 3;
  Window window = std::strtoul(argv[1], nullptr, 0);
  unsigned long wanted = std::strtoul(argv[3], nullptr, 16);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 4;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes,
                            ZPixmap);
  if (!image) return 5;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int left = 0, top = 0, right = attributes.width, bottom = attributes.height;
  if (argc == 8) {
    left = std::atoi(argv[4]);
    top = std::atoi(argv[5]);
    right = left + std::atoi(argv[6]);
    bottom = top + std::atoi(argv[7]);
  }
  long matching = 0;
  for (int y = 0; y < attributes.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < attributes.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
      row[x] = static_cast<uint32_t>(pixel);
      if (pixel == wanted && x >= left && x < right && y >= top && y < bottom) ++matching;
    }
  }
  cairo_surface_mark_dirty(surface);
  cairo_status_t written = cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  XDestroyImage(image);
  XCloseDisplay(display);
  std::printf("%ld\n", matching);
  return written == CAIRO_STATUS_SUCCESS ? 0 : 6;
}
