/*
 * Deletes files on worker threads made by the injected starter. Each Removal record holds the path
 * and the thread handle. It stays in removals_ until its thread is seen to have ended, so the
 * pointer the thread was given stays valid. Remove first clears away the ended records. WaitAll,
 * which the destructor also calls, joins the rest.
 */
#include "PackageRemover.h"

#include <windows.h>

namespace {

// Writes one of two debugger messages, depending on whether DeleteFileW succeeded.
void ReportDeletion(bool deleted) { OutputDebugStringW(deleted ? u"删除成功\n" : u"删除失败\n"); }

}  // namespace

// Thread entry. The argument is a Removal owned by removals_, or by Remove's own unique_ptr when
// the deletion runs inline.
DWORD WINAPI PackageRemover::DeletePackage(LPVOID removal) {
  ReportDeletion(DeleteFileW(static_cast<Removal*>(removal)->path));
  return 0;
}

void PackageRemover::Remove(const DuiLib::CDuiString& path) {
  // Clearing ended removals first keeps the list from growing with finished threads.
  CloseEnded();
  auto removal = std::make_unique<Removal>();
  removal->path = path;
  removal->thread = start_(DeletePackage, removal.get());
  if (!removal->thread) {
    // Runs inline on the caller's thread; the record is freed when Remove returns.
    DeletePackage(removal.get());
    return;
  }
  removals_.push_back(std::move(removal));
}

void PackageRemover::WaitAll() {
  for (auto& removal : removals_) {
    WaitForSingleObject(removal->thread, INFINITE);
    CloseHandle(removal->thread);
  }
  removals_.clear();
}

void PackageRemover::CloseEnded() {
  for (auto it = removals_.begin(); it != removals_.end();) {
    // A zero timeout only polls, so a removal still running is left in place.
    if (WaitForSingleObject((*it)->thread, 0) == WAIT_OBJECT_0) {
      CloseHandle((*it)->thread);
      it = removals_.erase(it);
    } else {
      ++it;
    }
  }
}
