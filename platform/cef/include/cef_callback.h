// Completion callbacks of asynchronous operations.
#pragma once

#include "include/cef_base.h"

class CefCompletionCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnComplete() = 0;
};
