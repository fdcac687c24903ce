// The picture part of GDI+: load a picture file, read its size and turn it
// into a bitmap handle that the window framework draws.
#pragma once

#include <windows.h>

typedef struct _cairo_surface cairo_surface_t;

namespace Gdiplus {

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  FileNotFound = 10,
  UnknownImageFormat = 13,
};

typedef DWORD ARGB;

class Color {
 public:
  Color() = default;
  explicit Color(ARGB argb) : argb_(argb) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(0xFF000000u | (r << 16) | (g << 8) | b) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b)
      : argb_((static_cast<ARGB>(a) << 24) | (r << 16) | (g << 8) | b) {}
  ARGB GetValue() const { return argb_; }

 private:
  ARGB argb_ = 0xFF000000u;
};

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};

struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

class Image {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  virtual ~Image();
  UINT GetWidth() const;
  UINT GetHeight() const;
  Status GetLastStatus() const { return status_; }

 protected:
  Image() = default;
  cairo_surface_t* surface_ = nullptr;
  Status status_ = Ok;
};

class Bitmap : public Image {
 public:
  // PNG, JPEG and the other formats gdk-pixbuf reads; a file that cannot be
  // read leaves the status FileNotFound or UnknownImageFormat.
  explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  // A bitmap handle of the picture over the background colour (a transparent
  // background keeps the picture's own transparency). The caller owns it, or
  // hands it to CPaintManagerUI::AddImage.
  Status GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn);
};

}  // namespace Gdiplus
