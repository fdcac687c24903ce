// Waiting on the layer's own threads without blocking the window messages
// sent to the waiting thread.
#pragma once

#include <functional>

namespace cef_layer {

// Waits until done() holds, handling the window messages sent to the
// calling thread meanwhile (the UI thread may be sending one to it).
void WaitHandlingSentMessages(const std::function<bool()>& done);

}  // namespace cef_layer
