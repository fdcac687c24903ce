/*
 * Makes, before threads start, GTK's own environment changes: GDK_GL is disabled for this
 * process's GTK, and the desktop startup id is moved into a kept string.
 */
#include "GtkEnvironment.h"

#include <windows.h>

#include <cstdlib>

namespace cef_layer {
namespace {

std::string g_desktopStartupId;

}  // namespace

void PrepareEnvironmentForGtk() {
  const char* before = std::getenv("GDK_GL");
  const std::u16string kept = before ? winapi::FromUtf8(before) : std::u16string();
  // setenv sets the C runtime's copy. The wide call restores the earlier value, or removes it if
  // there was none.
  setenv("GDK_GL", "disable", 1);
  SetEnvironmentVariableW(u"GDK_GL", before ? kept.c_str() : nullptr);
  if (const char* startupId = std::getenv("DESKTOP_STARTUP_ID")) {
    g_desktopStartupId = startupId;
    unsetenv("DESKTOP_STARTUP_ID");
  }
}

const std::string& DesktopStartupId() { return g_desktopStartupId; }

}  // namespace cef_layer
