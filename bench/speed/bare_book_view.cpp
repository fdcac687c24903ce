// The book-opening yardstick: a bare WebKitWebView in a plain GTK window,
// with the book's cache folder as its data folder, opening the book's
// address. GTK and WebKit are set up before the first opening is asked for,
// as they are in the client by the time a cover is clicked. Reads commands
// from standard input: "open" creates the view and loads the address,
// "close" destroys it; each command is answered with a line once done.
// Usage: bare_book_view ADDRESS DATA_FOLDER X Y WIDTH HEIGHT
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Viewer {
  std::string address, dataFolder;
  int x = 0, y = 0, width = 0, height = 0;
  GtkWidget* window = nullptr;
  WebKitWebContext* context = nullptr;
};

void Open(Viewer& viewer) {
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", viewer.dataFolder.c_str(),
                                      "base-cache-directory", viewer.dataFolder.c_str(), nullptr);
  viewer.context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  g_object_unref(data);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", viewer.context, nullptr));
  viewer.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(viewer.window), "BareBookView");
  gtk_window_set_decorated(GTK_WINDOW(viewer.window), FALSE);
  gtk_window_move(GTK_WINDOW(viewer.window), viewer.x, viewer.y);
  gtk_window_set_default_size(GTK_WINDOW(viewer.window), viewer.width, viewer.height);
  gtk_container_add(GTK_CONTAINER(viewer.window), view);
  gtk_widget_show_all(viewer.window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), viewer.address.c_str());
}

void Close(Viewer& viewer) {
  if (viewer.window) gtk_widget_destroy(viewer.window);
  if (viewer.context) g_object_unref(viewer.context);
  viewer.window = nullptr;
  viewer.context = nullptr;
}

gboolean CommandArrived(GIOChannel* input, GIOCondition, gpointer data) {
  auto& viewer = *static_cast<Viewer*>(data);
  gchar* line = nullptr;
  if (g_io_channel_read_line(input, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return FALSE;
  }
  if (std::strncmp(line, "open", 4) == 0) {
    Open(viewer);
  } else if (std::strncmp(line, "close", 5) == 0) {
    Close(viewer);
  }
  g_free(line);
  std::printf("done\n");
  std::fflush(stdout);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 7) {
    std::fprintf(stderr, "usage: bare_book_view ADDRESS DATA_FOLDER X Y WIDTH HEIGHT\n");
    return 2;
  }
  Viewer viewer{
      argv[1],           argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
      std::atoi(argv[6])};
  webkit_web_context_get_default();  // WebKit's own set-up, done before any opening
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), CommandArrived, &viewer);
  std::printf("ready\n");
  std::fflush(stdout);
  gtk_main();
  Close(viewer);
  return 0;
}
