// glibc's setenv is not safe beside a getenv on another thread, and the
// client's threads (and libcurl on them) read the environment at any time.
// This program records every change of its C environment (its setenv,
// unsetenv and putenv stand in for the C library's, for every library of
// the process) with the number of threads at that moment, and runs the
// browser layer as the client does: start, threads, the first page.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "SimpleApp.h"
#include "StartedProgramEnvironment.h"
#include "include/cef_app.h"

// Last: Xlib's macros (None, Status) clash with names of the headers above.
#include <X11/Xlib.h>

namespace {

struct EnvironmentWrite {
  std::string call;
  std::string name;
  int threads;
};

std::mutex g_writesMutex;
std::vector<EnvironmentWrite> g_writes;

int ThreadCount() {
  int threads = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* task = readdir(tasks))
      if (task->d_name[0] != '.') ++threads;
    closedir(tasks);
  }
  return threads;
}

void Record(const char* call, const std::string& name) {
  std::lock_guard<std::mutex> lock(g_writesMutex);
  g_writes.push_back({call, name, ThreadCount()});
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::vector<EnvironmentWrite> Writes() {
  std::lock_guard<std::mutex> lock(g_writesMutex);
  return g_writes;
}

// The startup id that GDK put on its leader window (a child of the root).
std::string StartupIdOnDisplay() {
  std::string found;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return found;
  Atom property = XInternAtom(display, "_NET_STARTUP_ID", False);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && found.empty(); ++i) {
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, children[i], property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &items, &left, &value) == Success &&
        value) {
      found.assign(reinterpret_cast<char*>(value), items);
    }
    if (value) XFree(value);
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return found;
}

const char kStartupId[] = "launcher-1234_TIME5678";

TEST(BrowserEnvironmentTest, OnceThreadsRunNothingWritesTheEnvironmentNotEvenGtksStart) {
  ASSERT_EQ(ThreadCount(), 1);
  // Started as a desktop launcher starts a program: with a startup id.
  setenv("DESKTOP_STARTUP_ID", kStartupId, 1);
  const char* gdkGl = std::getenv("GDK_GL");
  const std::string gdkGlAtStart = gdkGl ? gdkGl : "(not set)";
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  CefRefPtr<SimpleApp> app = new SimpleApp();
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, app.get(), nullptr));
  {
    browsertest::Pages pages;
    browsertest::HostWindow host;
    CefRefPtr<browsertest::RecordingHandler> handler = new browsertest::RecordingHandler();
    browsertest::CreateBrowserIn(host, handler.get(), pages.Url("blank.html"));
    EXPECT_TRUE(browsertest::PumpUntil([&] { return handler->loadsEnded > 0; }));
    // GDK still has the desktop's startup id, and no program started
    // afterwards gets it; they get GDK's GL switch as it was.
    EXPECT_EQ(StartupIdOnDisplay(), kStartupId);
    std::map<std::string, std::string> started = testsupport::StartedProgramEnvironment();
    EXPECT_EQ(started.count("DESKTOP_STARTUP_ID"), 0u);
    EXPECT_EQ(started.count("GDK_GL") ? started["GDK_GL"] : "(not set)", gdkGlAtStart);
  }
  CefShutdown();
  for (const EnvironmentWrite& write : Writes())
    EXPECT_EQ(write.threads, 1) << write.call << " " << write.name;
}

}  // namespace

// The C library's calls that change the environment, recorded. An unsetenv
// of a variable that is not set changes nothing.
extern "C" int setenv(const char* name, const char* value, int overwrite) {
  static auto real = Real<int (*)(const char*, const char*, int)>("setenv");
  Record("setenv", name);
  return real(name, value, overwrite);
}

extern "C" int unsetenv(const char* name) {
  static auto real = Real<int (*)(const char*)>("unsetenv");
  if (std::getenv(name)) Record("unsetenv", name);
  return real(name);
}

extern "C" int putenv(char* entry) {
  static auto real = Real<int (*)(char*)>("putenv");
  Record("putenv", std::string(entry).substr(0, std::string(entry).find('=')));
  return real(entry);
}
