// Saves what an X window shows (or the whole screen) as a PNG file and
// prints a count of its pixels, so that a test judges what is drawn by the
// pixels themselves:
//   x11_capture WINDOW-ID|root OUTPUT.png [[!]RRGGBB [X Y WIDTH HEIGHT]]
// With a colour, the count is of the pixels of that colour (with "!": of
// every other colour) in the window or in the rectangle of it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Count {
  bool wanted = false;
  bool others = false;  // counts the pixels that differ from the colour
  unsigned long colour = 0;
  int left = 0, top = 0, right = 0, bottom = 0;

  bool Counts(int x, int y, unsigned long pixel) const {
    return wanted && x >= left && x < right && y >= top && y < bottom &&
           (pixel == colour) != others;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4 && argc != 8) {
    std::fprintf(stderr, "usage: %s WINDOW-ID|root OUTPUT.png [[!]RRGGBB [X Y WIDTH HEIGHT]]\n",
                 argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  const Window window = std::strcmp(argv[1], "root") == 0
                            ? DefaultRootWindow(display)
                            : static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) {
    std::fprintf(stderr, "no such window\n");
    return 1;
  }
  Count count;
  count.right = attributes.width;
  count.bottom = attributes.height;
  if (argc >= 4) {
    const char* colour = argv[3];
    count.wanted = true;
    count.others = colour[0] == '!';
    count.colour = std::strtoul(colour + (count.others ? 1 : 0), nullptr, 16);
  }
  if (argc == 8) {
    count.left = std::atoi(argv[4]);
    count.top = std::atoi(argv[5]);
    count.right = count.left + std::atoi(argv[6]);
    count.bottom = count.top + std::atoi(argv[7]);
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "window not viewable\n");
    return 1;
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  long counted = 0;
  for (int y = 0; y < attributes.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFFul;
      row[x] = static_cast<uint32_t>(pixel);
      if (count.Counts(x, y, pixel)) ++counted;
    }
  }
  cairo_surface_mark_dirty(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  XDestroyImage(image);
  XCloseDisplay(display);
  if (count.wanted) std::printf("%ld\n", counted);
  return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
