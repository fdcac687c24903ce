// The process's command line as the layer keeps it.
#pragma once

#include <string>
#include <vector>

#include "include/cef_command_line.h"

namespace cef_layer {

// Makes argv (program first, UTF-8) the global command line and returns it.
CefRefPtr<CefCommandLine> SetGlobalCommandLine(const std::vector<std::string>& argv);

// The process's own arguments (/proc/self/cmdline).
std::vector<std::string> ProcessArguments();

}  // namespace cef_layer
