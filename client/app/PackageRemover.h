// Deletes unpacked packages away from the UI thread: removing a file of a
// gigabyte or more takes the file system up to a second, longer than the
// window may stand still. Each removal runs on a thread of its own; the
// remover's end waits for them, so no package outlives the program's
// shut-down.
#pragma once

#include <dui/UIString.h>

#include <atomic>
#include <list>
#include <memory>
#include <thread>

class PackageRemover {
 public:
  PackageRemover() = default;
  PackageRemover(const PackageRemover&) = delete;
  PackageRemover& operator=(const PackageRemover&) = delete;
  ~PackageRemover() { WaitAll(); }

  // Starts deleting the file at path; returns at once.
  void Remove(const DuiLib::CDuiString& path);
  // Waits for every removal started.
  void WaitAll();

 private:
  struct Removal {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  // Joins the removals that have ended.
  void JoinEnded();

  std::list<std::unique_ptr<Removal>> removals_;
};
