#include "UiThread.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <windows.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "GtkEnvironment.h"

namespace cef_layer {
namespace {

std::thread g_thread;
std::atomic<bool> g_running{false};
std::atomic<bool> g_finished{false};
std::thread::id g_threadId;
GMainLoop* g_loop = nullptr;
std::mutex g_postMutex;  // keeps a post from racing the loop's end

struct Work {
  std::function<void()> run;
};

gboolean RunWork(gpointer data) {
  static_cast<Work*>(data)->run();
  return G_SOURCE_REMOVE;
}

void DeleteWork(gpointer data) { delete static_cast<Work*>(data); }

// GTK starts with the environment CefInitialize prepared, and writes none
// of it: the desktop's startup id, which GDK would have taken from there,
// is handed to it here.
bool InitGtk() {
  if (!gtk_init_check(nullptr, nullptr)) return false;
  const std::string& startupId = DesktopStartupId();
  if (!startupId.empty())
    gdk_x11_display_set_startup_notification_id(gdk_display_get_default(), startupId.c_str());
  return true;
}

}  // namespace

bool StartUiThread(std::function<void()> setUp) {
  if (g_running) return false;
  g_finished = false;
  std::promise<bool> started;
  std::future<bool> ready = started.get_future();
  g_thread = std::thread([&started, setUp] {
    gdk_set_allowed_backends("x11");  // the browser is embedded by XEmbed
    if (!InitGtk()) {
      started.set_value(false);
      return;
    }
    // The views live in windows of another client (our presenter), which
    // may go at any moment; a request on a window gone meanwhile must not
    // end the program, so X errors on GDK's connection are ignored for
    // good (an error trap that is never popped).
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    g_threadId = std::this_thread::get_id();
    g_loop = g_main_loop_new(nullptr, FALSE);
    g_running = true;
    setUp();
    started.set_value(true);
    g_main_loop_run(g_loop);
    // Work queued after the end is dropped with the loop's sources.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_main_loop_unref(g_loop);
    g_loop = nullptr;
    g_finished = true;
  });
  bool ok = ready.get();
  if (!ok) g_thread.join();
  return ok;
}

void StopUiThread(std::function<void()> tearDown) {
  if (!g_running) return;
  RunOnUi([tearDown] {
    tearDown();
    std::lock_guard<std::mutex> lock(g_postMutex);
    g_running = false;
    g_main_loop_quit(g_loop);
  });
  // Work still queued may send to this thread before the loop is done.
  WaitHandlingSentMessages([] { return g_finished.load(); });
  g_thread.join();
}

bool UiThreadRunning() { return g_running; }

bool OnUiThread() { return g_running && std::this_thread::get_id() == g_threadId; }

bool PostToUi(std::function<void()> work, unsigned delayMs) {
  std::lock_guard<std::mutex> lock(g_postMutex);
  if (!g_running) return false;
  auto* item = new Work{std::move(work)};
  if (delayMs == 0)
    g_idle_add_full(G_PRIORITY_DEFAULT, RunWork, item, DeleteWork);
  else
    g_timeout_add_full(G_PRIORITY_DEFAULT, delayMs, RunWork, item, DeleteWork);
  return true;
}

void RunOnUi(std::function<void()> work) {
  if (OnUiThread()) {
    work();
    return;
  }
  auto finished = std::make_shared<std::atomic<bool>>(false);
  if (!PostToUi([work, finished] {
        work();
        *finished = true;
      }))
    return;
  WaitHandlingSentMessages([&] { return finished->load(); });
}

}  // namespace cef_layer
