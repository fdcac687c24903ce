#include "PackageRemover.h"

#include <windows.h>

void PackageRemover::Remove(const DuiLib::CDuiString& path) {
  JoinEnded();
  auto removal = std::make_unique<Removal>();
  Removal* running = removal.get();
  running->thread = std::thread([running, path] {
    OutputDebugStringW(DeleteFileW(path) ? u"删除成功\n" : u"删除失败\n");
    running->done = true;
  });
  removals_.push_back(std::move(removal));
}

void PackageRemover::WaitAll() {
  for (auto& removal : removals_) removal->thread.join();
  removals_.clear();
}

void PackageRemover::JoinEnded() {
  for (auto it = removals_.begin(); it != removals_.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = removals_.erase(it);
    } else {
      ++it;
    }
  }
}
