// Copies the painted part of a window's frame to its X window: through
// shared memory (MIT-SHM) when the display offers it for this connection,
// else as a plain image over the connection. Only the changed rectangle
// travels either way.
#pragma once

#include <X11/Xlib.h>
#include <windows.h>

#include <map>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace DuiLib {

class X11FrameSender {
 public:
  explicit X11FrameSender(Display* display);
  ~X11FrameSender();
  X11FrameSender(const X11FrameSender&) = delete;
  X11FrameSender& operator=(const X11FrameSender&) = delete;

  // Shows the part `area` of the frame, drawn over white, in a window of
  // width x height: Compose readies it (round trips included), Send puts it
  // on the display and returns once it is there. Between the two, requests
  // only queue, so a window mapped there appears with its frame.
  void Compose(Window window, int width, int height, cairo_surface_t* frame, const RECT& area);
  void Send(Window window, int width, int height, cairo_surface_t* frame, const RECT& area);
  // The window is going: its image goes with it.
  void Forget(Window window);

  bool UsesSharedMemory() const { return sharedMemory_; }

 private:
  struct Image;
  Image* ImageFor(Window window, int width, int height);
  static bool Clip(const RECT& area, int width, int height, RECT& part);
  void SendThroughCairo(Window window, int width, int height, cairo_surface_t* frame,
                        const RECT& area);

  Display* display_;
  bool sharedMemory_ = false;
  bool directPixels_ = false;  // the visual takes cairo's RGB24 pixels as they are
  std::map<Window, std::unique_ptr<Image>> images_;
};

// Whether an X error is the display refusing shared memory; the sender then
// goes on with plain images. For the presenter's error handler.
bool TakeSharedMemoryError(const XErrorEvent& error);

}  // namespace DuiLib
