#include "Waiting.h"

#include <windows.h>

namespace cef_layer {

void WaitHandlingSentMessages(const std::function<bool()>& done) {
  while (!done()) {
    // A filter no message passes: only calls sent to this thread are run.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0xFFFF, 0xFFFF, PM_NOREMOVE);
    if (!done()) Sleep(2);
  }
}

}  // namespace cef_layer
