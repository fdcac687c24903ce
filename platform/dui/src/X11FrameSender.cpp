#include "X11FrameSender.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace DuiLib {
namespace {

// The server refuses an attachment when it cannot reach our memory (a
// connection from another machine, or a display in another IPC namespace);
// the error arrives through the presenter's error handler.
std::atomic<int> g_sharedMemoryOpcode{0};
std::atomic<bool> g_attachRefused{false};

// The part of the frame, drawn over white, into the target.
void PaintOverWhite(cairo_surface_t* target, cairo_surface_t* frame, const RECT& part) {
  cairo_t* cr = cairo_create(target);
  cairo_rectangle(cr, part.left, part.top, part.right - part.left, part.bottom - part.top);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, frame, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
}

}  // namespace

bool TakeSharedMemoryError(const XErrorEvent& error) {
  int opcode = g_sharedMemoryOpcode.load();
  if (!opcode || error.request_code != opcode) return false;
  g_attachRefused = true;
  return true;
}

struct X11FrameSender::Image {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool shared = false;
  int width = 0;
  int height = 0;
  cairo_surface_t* surface = nullptr;  // cairo's view of the image's pixels

  void Release(Display* display) {
    if (surface) cairo_surface_destroy(surface);
    surface = nullptr;
    if (!image) return;
    if (shared) {
      XShmDetach(display, &segment);
      XSync(display, False);
      XDestroyImage(image);  // frees the structure, not the segment
      shmdt(segment.shmaddr);
    } else {
      XDestroyImage(image);  // and its pixels (malloc'd)
    }
    image = nullptr;
  }
};

X11FrameSender::X11FrameSender(Display* display) : display_(display) {
  int screen = DefaultScreen(display_);
  Visual* visual = DefaultVisual(display_, screen);
  // cairo's RGB24 is a 32-bit word per pixel, red in bits 16-23; a 24-bit
  // true-colour visual with these masks, in our byte order, takes it as is.
  const bool littleEndianHost = [] {
    const uint32_t one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 1;
  }();
  directPixels_ = DefaultDepth(display_, screen) == 24 && visual->c_class == TrueColor &&
                  visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                  visual->blue_mask == 0xFF &&
                  ImageByteOrder(display_) == (littleEndianHost ? LSBFirst : MSBFirst);
  int major = 0, event = 0, error = 0;
  if (!directPixels_ || !XQueryExtension(display_, "MIT-SHM", &major, &event, &error) ||
      !XShmQueryExtension(display_))
    return;
  g_sharedMemoryOpcode = major;
  g_attachRefused = false;
  sharedMemory_ = true;
  // A one-pixel image tells whether the server can attach our memory.
  if (!ImageFor(0, 1, 1)) sharedMemory_ = false;
  Forget(0);
}

X11FrameSender::~X11FrameSender() {
  for (auto& [window, image] : images_) image->Release(display_);
  g_sharedMemoryOpcode = 0;
}

X11FrameSender::Image* X11FrameSender::ImageFor(Window window, int width, int height) {
  auto& slot = images_[window];
  if (slot && slot->width == width && slot->height == height) return slot.get();
  if (slot) slot->Release(display_);
  slot = std::make_unique<Image>();
  Image& made = *slot;
  int screen = DefaultScreen(display_);
  Visual* visual = DefaultVisual(display_, screen);
  if (sharedMemory_) {
    made.image =
        XShmCreateImage(display_, visual, 24, ZPixmap, nullptr, &made.segment, width, height);
    int id = made.image
                 ? shmget(IPC_PRIVATE,
                          static_cast<size_t>(made.image->bytes_per_line) * made.image->height,
                          IPC_CREAT | 0600)
                 : -1;
    void* memory = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (memory != reinterpret_cast<void*>(-1)) {
      made.segment.shmid = id;
      made.segment.shmaddr = made.image->data = static_cast<char*>(memory);
      made.segment.readOnly = True;
      g_attachRefused = false;
      XShmAttach(display_, &made.segment);
      XSync(display_, False);
      made.shared = !g_attachRefused;
    }
    // Marked for removal now: it goes when both sides have let go, even if
    // the program does not end cleanly.
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    if (!made.shared) {
      if (memory != reinterpret_cast<void*>(-1)) shmdt(memory);
      if (made.image) {
        made.image->data = nullptr;
        XDestroyImage(made.image);
        made.image = nullptr;
      }
      // What failed once fails for every window: plain images from now on.
      sharedMemory_ = false;
    }
  }
  if (!made.image) {
    made.image = XCreateImage(display_, visual, 24, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (made.image) {
      made.image->data = static_cast<char*>(
          std::malloc(static_cast<size_t>(made.image->bytes_per_line) * made.image->height));
      if (!made.image->data) {
        XDestroyImage(made.image);
        made.image = nullptr;
      }
    }
  }
  if (!made.image || made.image->bits_per_pixel != 32) {
    made.Release(display_);
    images_.erase(window);
    return nullptr;
  }
  made.width = width;
  made.height = height;
  made.surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(made.image->data), CAIRO_FORMAT_RGB24, width, height,
      made.image->bytes_per_line);
  return &made;
}

void X11FrameSender::Forget(Window window) {
  auto it = images_.find(window);
  if (it == images_.end()) return;
  it->second->Release(display_);
  images_.erase(it);
}

bool X11FrameSender::Clip(const RECT& area, int width, int height, RECT& part) {
  part = RECT{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
              std::min<LONG>(area.right, width), std::min<LONG>(area.bottom, height)};
  return part.right > part.left && part.bottom > part.top;
}

void X11FrameSender::Compose(Window window, int width, int height, cairo_surface_t* frame,
                             const RECT& area) {
  Image* image = directPixels_ ? ImageFor(window, width, height) : nullptr;
  RECT part{};
  if (!image || !Clip(area, width, height, part)) return;
  PaintOverWhite(image->surface, frame, part);
}

void X11FrameSender::Send(Window window, int width, int height, cairo_surface_t* frame,
                          const RECT& area) {
  auto it = images_.find(window);
  Image* image = it == images_.end() ? nullptr : it->second.get();
  if (!image || image->width != width || image->height != height) {
    SendThroughCairo(window, width, height, frame, area);
    return;
  }
  RECT part{};
  if (!Clip(area, width, height, part)) return;
  int x = part.left, y = part.top, w = part.right - part.left, h = part.bottom - part.top;
  GC gc = DefaultGC(display_, DefaultScreen(display_));
  if (image->shared)
    XShmPutImage(display_, window, gc, image->image, x, y, x, y, w, h, False);
  else
    XPutImage(display_, window, gc, image->image, x, y, x, y, w, h);
  // A round trip: the frame is on the screen, and the server has read the
  // shared pixels, before the next frame is drawn into them.
  XSync(display_, False);
}

// Any other visual: cairo converts the pixels.
void X11FrameSender::SendThroughCairo(Window window, int width, int height, cairo_surface_t* frame,
                                      const RECT& area) {
  cairo_surface_t* target = cairo_xlib_surface_create(
      display_, window, DefaultVisual(display_, DefaultScreen(display_)), width, height);
  PaintOverWhite(target, frame, area);
  cairo_surface_destroy(target);
  XSync(display_, False);
}

}  // namespace DuiLib
