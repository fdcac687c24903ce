// Kernel objects that a wait can block on (see winapi/sync.h).
#pragma once

#include "kernel_object.h"

namespace winapi {

class Waitable : public KernelObject {
 public:
  // A descriptor that turns readable when the object may have become
  // signalled, or -1 when there is none (the wait then polls).
  virtual int WaitFd() = 0;
  // Takes the signal when the object is signalled: true, and an auto-reset
  // event is reset. False when it is not signalled.
  virtual bool TryTake() = 0;
};

}  // namespace winapi
