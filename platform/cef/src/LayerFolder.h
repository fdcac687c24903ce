#pragma once

#include <string>

namespace cef_layer {

// The folder that holds the layer's libraries (the program folder): the
// WebKit module and the web extensions are looked for there only. Empty
// when it cannot be told.
std::string LayerFolder();

}  // namespace cef_layer
