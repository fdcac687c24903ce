// Unpacking finished packages: one unpack thread at a time, the others wait
// in line; what a finished unpack changes happens back on the UI thread,
// and the package goes only once the book's new state is in the list file
// (deleted on a thread of its own: a large one takes the file system long).
#include "DownloadList.h"
#include "Editions.h"
#include "FileHelpers.h"
#include "MainUi.h"
#include "MessageBoxes.h"
#include "UnpackBook.h"

using DuiLib::CDuiString;

void MainUi::StartUnpack(const CDuiString& item) {
  // The item waits its turn; with no unpack at work its turn is now.
  unpacks.Wait(item);
  StartWaitingUnpack();
}

void MainUi::StartWaitingUnpack() {
  while (!unpacks.Busy()) {
    std::optional<CDuiString> item = unpacks.TakeWaiting();
    if (!item) return;
    auto state = itemStates.find(*item);
    if (state == itemStates.end() || state->second != ItemState::Downloaded) continue;
    // No thread could be made: the item waits first in line, its package
    // kept, and the poll tries again.
    if (!BeginUnpack(*item)) return;
  }
}

bool MainUi::BeginUnpack(const CDuiString& item) {
  auto job = std::make_unique<UnpackJob>();
  if (!MakeUnpackJob(GetExeDir(0), item, downloads[item].path, *job)) {
    // A path too long for the file calls: the package cannot be unpacked
    // here, and the item must not wait for ever; it is fetched anew.
    ApplyTransition(item, NextTransition(ItemEvent::UnpackFailed, itemStates[item]));
    return true;
  }
  if (!job->archivePath.IsEmpty() && !FileExists(job->archivePath)) {
    // The package is gone (an earlier run lost it): the book is fetched anew.
    ApplyTransition(item, NextTransition(ItemEvent::PackageMissing, itemStates[item]));
    return true;
  }
  job->notify = m_hWnd;
  return unpacks.Start(std::move(job));
}

void MainUi::OnUnpackFinished() {
  if (std::unique_ptr<UnpackJob> job = unpacks.Finish()) RecordUnpack(*job, true);
  StartWaitingUnpack();
  UpdateProgressPoll();
}

void MainUi::RecordUnpack(const UnpackJob& job, bool windowShown) {
  AssertUiThread();
  // The item of a running unpack is Downloaded.
  Transition transition = NextTransition(
      job.result == 0 ? ItemEvent::UnpackDone : ItemEvent::UnpackFailed, ItemState::Downloaded);
  // Saved below: the package may only go once the new state is in the file.
  transition.effects &= ~kSaveList;
  if (!windowShown) transition.effects &= ~(kShowState | kToastUnpackFailed);
  ApplyTransition(job.item, transition);
  // Unrecorded, the item is still Downloaded in the file: the next start
  // unpacks the package again, so it must stay.
  if (SaveConfig() < 0 || job.archivePath.IsEmpty()) return;
  unpackedPackages.Remove(job.archivePath);
}
