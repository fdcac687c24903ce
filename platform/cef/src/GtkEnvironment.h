// The environment GTK reads when it starts. The layer starts GTK lazily, on
// its UI thread while the program's threads run, and glibc's setenv is not
// safe beside a getenv on another thread (libcurl reads its proxy variables
// at every request). So CefInitialize, which a program calls before it
// starts threads, makes every change that GTK's start would have made, and
// GTK's start changes nothing.
#pragma once

#include <string>

namespace cef_layer {

// GDK_GL=disable for this process's GTK: GDK would look for GL when it
// opens the display and load the whole of Mesa (hundreds of milliseconds),
// though nothing of GTK's own draws with it here. Programs the process starts
// keep the variable as it was. The desktop's startup id, which GDK would take
// out of the environment at its start, is taken out here and kept for it.
void PrepareEnvironmentForGtk();

// The startup id kept for GDK; empty when the process started without one.
const std::string& DesktopStartupId();

}  // namespace cef_layer
