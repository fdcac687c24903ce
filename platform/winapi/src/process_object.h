// A process: a child started by this process or one opened by its id. A
// child is reaped when it has ended and its last handle is gone, so no
// zombie outlives its handles. Signalled once the process has ended.
#pragma once

#include <sys/types.h>

#include <mutex>

#include "waitable.h"

namespace winapi {

class ProcessObject : public Waitable {
 public:
  ProcessObject(pid_t pid, bool isChild) : pid_(pid), isChild_(isChild) {}
  ~ProcessObject() override;

  pid_t pid() const { return pid_; }
  bool isChild() const { return isChild_; }

  // Collects the exit status without blocking; true once the child ended.
  bool Poll();
  // Blocks until the child ends (children only); true when it did.
  bool WaitForExit();
  bool exited() const { return exited_; }
  int exitCode() const { return exitCode_; }

  int WaitFd() override;
  bool TryTake() override { return Poll(); }

 private:
  void OpenPidFdLocked();

  pid_t pid_;
  bool isChild_;
  std::mutex mutex_;
  bool exited_ = false;
  int exitCode_ = 0;
  int pidFd_ = -1;  // opened on the first wait (at once for a process opened by id)
};

// Reaps children whose handles were all closed before they ended.
void ReapDetachedChildren();

}  // namespace winapi
