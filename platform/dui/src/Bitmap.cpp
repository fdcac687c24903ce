/*
 * Implements bitmap handles as heap objects that wrap a cairo surface, and loads picture files
 * through gdk-pixbuf into premultiplied ARGB32 surfaces. LoadFile consults a process-wide cache
 * keyed by path, which reuses a decoded surface while the file's mtime, size and inode are
 * unchanged and evicts the oldest entries once the kept bytes would pass 4 MiB. One mutex guards
 * the cache, while decoding itself runs outside the lock. Each surface LoadFile returns carries a
 * reference the caller must release.
 */
#include "Bitmap.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <deque>
#include <map>
#include <mutex>

namespace DuiLib::bitmap {
namespace {

// Stamped into each handle so Surface and Delete refuse pointers whose first word does not hold
// this value.
constexpr uint32_t kMagic = 0x424D5031;  // "BMP1"

struct BitmapObject {
  uint32_t magic = kMagic;
  cairo_surface_t* surface = nullptr;
};

// Decoded pictures by file, kept while the file stays the same: a window
// that opens again, and a picture that several windows show, are decoded
// once. The pictures kept take a bounded number of bytes, the oldest going
// first; nobody changes a decoded picture's pixels.
struct Decoded {
  // Identity of the file at decode time; SameFile reuses the kept surface only if mtime, size and
  // inode all still match.
  struct timespec modified {};
  off_t size = 0;
  ino_t inode = 0;
  cairo_surface_t* surface = nullptr;
  size_t bytes = 0;
};

// 4 MiB in total; LoadFile also declines to keep any single picture above a quarter of this, 1
// MiB.
constexpr size_t kDecodedBudget = 4u << 20;

std::mutex g_decodedLock;
// Keyed by POSIX path; g_decodedBytes is the sum of the bytes fields here, and g_decodedOrder may
// still list keys already forgotten, which the eviction loop skips.
std::map<std::string, Decoded> g_decoded;
std::deque<std::string> g_decodedOrder;  // oldest first
size_t g_decodedBytes = 0;

// The kept pictures go when the process ends, before any leak check, so that
// what is still held then is what someone else forgot.
struct ReleaseDecodedAtExit {
  ~ReleaseDecodedAtExit() {
    std::lock_guard<std::mutex> lock(g_decodedLock);
    for (auto& entry : g_decoded) cairo_surface_destroy(entry.second.surface);
    g_decoded.clear();
    g_decodedOrder.clear();
    g_decodedBytes = 0;
  }
} g_releaseDecodedAtExit;

bool SameFile(const Decoded& kept, const struct stat& st) {
  return kept.modified.tv_sec == st.st_mtim.tv_sec && kept.modified.tv_nsec == st.st_mtim.tv_nsec &&
         kept.size == st.st_size && kept.inode == st.st_ino;
}

// Caller must hold g_decodedLock; this drops only the cache's reference, so surfaces already
// handed out stay alive through their own.
void Forget(std::map<std::string, Decoded>::iterator it) {
  g_decodedBytes -= it->second.bytes;
  cairo_surface_destroy(it->second.surface);
  g_decoded.erase(it);
}

cairo_surface_t* Decode(const std::string& posixPath);

}  // namespace

// Takes its own reference, so the caller still holds, and must release, the one it passed in, as
// GetHBITMAP does.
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

// Paths that cannot be stat'ed, or are not regular files, are decoded on every call and never
// cached.
cairo_surface_t* LoadFile(const std::string& posixPath) {
  struct stat st {};
  if (stat(posixPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Decode(posixPath);
  {
    std::lock_guard<std::mutex> lock(g_decodedLock);
    auto it = g_decoded.find(posixPath);
    if (it != g_decoded.end()) {
      if (SameFile(it->second, st)) return cairo_surface_reference(it->second.surface);
      Forget(it);
    }
  }
  cairo_surface_t* surface = Decode(posixPath);
  if (!surface) return nullptr;
  size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                 cairo_image_surface_get_height(surface);
  // Large pictures go back uncached; e.g. 600x500 ARGB has stride 2400, giving 1,200,000 bytes,
  // which is over the 1 MiB limit.
  if (bytes > kDecodedBudget / 4) return surface;
  std::lock_guard<std::mutex> lock(g_decodedLock);
  // The freshly decoded copy is still returned, just not kept.
  if (g_decoded.count(posixPath)) return surface;  // another thread was quicker
  while (g_decodedBytes + bytes > kDecodedBudget && !g_decodedOrder.empty()) {
    auto oldest = g_decoded.find(g_decodedOrder.front());
    g_decodedOrder.pop_front();
    if (oldest != g_decoded.end()) Forget(oldest);
  }
  Decoded kept;
  kept.modified = st.st_mtim;
  kept.size = st.st_size;
  kept.inode = st.st_ino;
  // The cache's own reference; the reference Decode created goes to the caller.
  kept.surface = cairo_surface_reference(surface);
  kept.bytes = bytes;
  g_decoded[posixPath] = kept;
  g_decodedOrder.push_back(posixPath);
  g_decodedBytes += bytes;
  return surface;
}

namespace {

// Converts gdk-pixbuf's RGB or RGBA byte rows into cairo's native-endian premultiplied ARGB32
// words; e.g. pixel (200,100,0,128) gives r=200*128/255=100, g=50, b=0, stored as 0x80643200.
cairo_surface_t* Decode(const std::string& posixPath) {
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
  // Flushing before writing the pixel data directly, and marking the surface dirty afterwards, is
  // what cairo requires for direct pixel access.
  cairo_surface_flush(surface);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  int dstStride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const guchar* s = src + static_cast<size_t>(y) * srcStride;
    auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
    for (int x = 0; x < width; ++x, s += channels) {
      // Without alpha the pixel is opaque, and channels is then 3, so s advances three bytes per
      // pixel.
      uint32_t a = hasAlpha ? s[3] : 255;
      uint32_t r = s[0] * a / 255, g = s[1] * a / 255, b = s[2] * a / 255;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  g_object_unref(pixbuf);
  return surface;
}

}  // namespace

}  // namespace DuiLib::bitmap
