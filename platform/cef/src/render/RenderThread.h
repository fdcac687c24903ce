// The render side's thread: the main thread of WebKit's web process, where
// the web extension module runs.
#pragma once

#include <functional>

namespace cef_layer {

bool OnRenderThread();
// False outside a web process.
bool PostToRenderThread(std::function<void()> work, unsigned delayMs = 0);

}  // namespace cef_layer
