#include "winapi/gdiplus_startup.h"

#include <atomic>

namespace Gdiplus {
namespace {

std::atomic<ULONG_PTR> g_nextToken{1};

// There is no background thread to hook; the hook hands out a token all the same.
Status WINAPI NotificationHook(ULONG_PTR* token) {
  if (!token) return InvalidParameter;
  *token = g_nextToken++;
  return Ok;
}

void WINAPI NotificationUnhook(ULONG_PTR) {}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (output) {
    output->NotificationHook = NotificationHook;
    output->NotificationUnhook = NotificationUnhook;
  }
  *token = g_nextToken++;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

}  // namespace Gdiplus
