// Deletes unpacked packages away from the UI thread: removing a file of a
// gigabyte or more takes the file system up to a second, longer than the
// window may stand still. Each removal runs on a thread of its own; the
// remover's end waits for them, so no package outlives the program's
// shut-down.
#pragma once

#include <dui/UIString.h>

#include <list>
#include <memory>

#include "WorkerThreads.h"

class PackageRemover {
 public:
  explicit PackageRemover(ThreadStarter start = StartWorkerThread) : start_(start) {}
  PackageRemover(const PackageRemover&) = delete;
  PackageRemover& operator=(const PackageRemover&) = delete;
  ~PackageRemover() { WaitAll(); }

  // Starts deleting the file at path on a thread and returns at once; when
  // no thread can be made, deletes it before returning, as nothing would
  // delete it later.
  void Remove(const DuiLib::CDuiString& path);
  // Waits for every removal started.
  void WaitAll();

 private:
  struct Removal {
    DuiLib::CDuiString path;
    HANDLE thread = nullptr;
  };
  static DWORD WINAPI DeletePackage(LPVOID removal);
  // Closes the removals that have ended.
  void CloseEnded();

  ThreadStarter start_;
  std::list<std::unique_ptr<Removal>> removals_;
};
