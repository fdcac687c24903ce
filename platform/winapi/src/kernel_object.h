// Kernel objects behind HANDLE values: processes, threads, events and the
// like. A handle is a small number registered in a process-wide table, so a
// stale or foreign handle is recognised instead of dereferenced.
#pragma once

#include <memory>

#include "winapi/types.h"

namespace winapi {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// Drops the handle; false when it was not a handle of this process.
bool ReleaseHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace winapi
