/*
 * Measures how long a bare WebKitWebView, with its own WebKit context, takes from creation until
 * its page sets its title to "painted". The setup runs as a task on the CEF UI thread, which is
 * also GTK's thread. The calling thread polls the atomic result in a Run record that lives on its
 * own stack. The calling thread then posts a teardown task and waits for it to finish, because
 * both tasks reach Run by reference.
 */
#include "BareView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

namespace {

struct Run {
  std::chrono::steady_clock::time_point start;
  // -2 means "not painted yet". The UI thread writes it once and the polling caller reads it,
  // hence atomic.
  std::atomic<double> ms{-2};
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;
};

void TitleChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* run = static_cast<Run*>(data);
  const char* title = webkit_web_view_get_title(view);
  // Only the first "painted" title counts, and later title changes are ignored.
  if (!title || std::strcmp(title, "painted") != 0 || run->ms > -2) return;
  run->ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - run->start)
                .count();
}

}  // namespace

double BareViewFirstFrameMs(const std::string& url, const std::string& dataFolder) {
  Run run;
  CefPostTask(TID_UI, CefCreateClosureTask([&] {
                // The clock starts inside the task, so time spent waiting in the UI thread's queue
                // is not counted.
                run.start = std::chrono::steady_clock::now();
                WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
                    "base-data-directory", dataFolder.c_str(), "base-cache-directory",
                    dataFolder.c_str(), nullptr);
                run.context = WEBKIT_WEB_CONTEXT(
                    g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
                g_object_unref(data);
                run.view = WEBKIT_WEB_VIEW(
                    g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", run.context, nullptr));
                // An offscreen window lets the view lay out and draw at 1280 x 800 without showing
                // on screen.
                run.window = gtk_offscreen_window_new();
                gtk_widget_set_size_request(GTK_WIDGET(run.view), 1280, 800);
                gtk_container_add(GTK_CONTAINER(run.window), GTK_WIDGET(run.view));
                g_signal_connect(run.view, "notify::title", G_CALLBACK(TitleChanged), &run);
                gtk_widget_show_all(run.window);
                webkit_web_view_load_uri(run.view, url.c_str());
              }));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls every 200 µs. After 30 s without a paint, ms stays -2.
  while (run.ms == -2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  std::atomic<bool> gone{false};
  CefPostTask(TID_UI, CefCreateClosureTask([&] {
                // Disconnecting before destroying stops a late title change from writing into run
                // after this function returns.
                g_signal_handlers_disconnect_by_data(run.view, &run);
                gtk_widget_destroy(run.window);
                g_object_unref(run.context);
                gone = true;
              }));
  while (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A view that never painted within the deadline is reported as -1.
  return run.ms == -2 ? -1 : run.ms.load();
}
