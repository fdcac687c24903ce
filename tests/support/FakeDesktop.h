// Points the desktop settings (HOME and the XDG folders) at a folder of the
// test's, so that no default browser exists until the test installs one.
#pragma once

#include <string>

#include "ScopedEnv.h"

inline void UseFakeDesktop(ScopedEnv& env, const std::string& home) {
  env.Set("HOME", home.c_str());
  env.Set("XDG_CONFIG_HOME", (home + "/config").c_str());
  env.Set("XDG_CONFIG_DIRS", (home + "/etc").c_str());
  env.Set("XDG_DATA_HOME", (home + "/data").c_str());
  env.Set("XDG_DATA_DIRS", (home + "/share").c_str());
  env.Set("XDG_CURRENT_DESKTOP", "X-Generic");
  for (const char* name : {"BROWSER", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                           "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "DBUS_SESSION_BUS_ADDRESS"})
    env.Set(name, nullptr);
}
