// Tasks for the browser's threads, and snapshots.
#include <cairo.h>
#include <webkit2/webkit2.h>

#include <atomic>

#include "Browser.h"
#include "BrowserProcess.h"
#include "UiThread.h"
#include "include/cef_snapshot.h"
#include "include/cef_task.h"
#include "render/RenderThread.h"

namespace {

// Shared between the waiting caller and the UI thread's callback. ok is written before done is
// set, so the caller reads ok only after seeing done.
struct Snapshot {
  std::string path;
  std::atomic<bool> done{false};
  bool ok = false;
};

void SnapshotTaken(GObject* source, GAsyncResult* result, gpointer data) {
  auto* snapshot = static_cast<Snapshot*>(data);
  cairo_surface_t* surface =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  // With no surface, ok stays false, but done is still set so the waiter returns.
  if (surface) {
    snapshot->ok =
        cairo_surface_write_to_png(surface, snapshot->path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
  }
  snapshot->done = true;
}

}  // namespace

namespace cef_layer {

bool CurrentlyOn(CefThreadId threadId) {
  if (threadId == TID_UI) return OnUiThread();
  if (threadId == TID_RENDERER) return OnRenderThread();
  // Only the UI and renderer threads are known; every other id gives false.
  return false;
}

bool PostTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64_t delay_ms) {
  if (!task) return false;
  // A zero or negative delay runs the task as soon as possible.
  unsigned delay = delay_ms > 0 ? static_cast<unsigned>(delay_ms) : 0;
  if (threadId == TID_UI) return PostToUi([task] { task->Execute(); }, delay);
  if (threadId == TID_RENDERER) return PostToRenderThread([task] { task->Execute(); }, delay);
  // An unknown thread id queues nothing and returns false.
  return false;
}

bool SaveBrowserSnapshot(CefRefPtr<CefBrowser> browser, const CefString& png_path) {
  auto* impl = dynamic_cast<BrowserImpl*>(browser.get());
  // Refused on the UI thread, since waiting there would block the loop that delivers the snapshot.
  if (!impl || OnUiThread()) return false;
  // Lives on this stack frame; the wait below keeps it alive until the callback sets done.
  Snapshot snapshot;
  snapshot.path = png_path.ToString();
  bool posted = PostToUi([impl, &snapshot] {
    if (!impl->View()) {
      // A browser without a view finishes at once with ok still false.
      snapshot.done = true;
      return;
    }
    webkit_web_view_get_snapshot(impl->View(), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, SnapshotTaken, &snapshot);
  });
  if (!posted) return false;
  WaitHandlingSentMessages([&] { return snapshot.done.load(); });
  return snapshot.ok;
}

}  // namespace cef_layer
