/*
 * Builds an UnpackJob's paths on the UI thread, then runs one unpack on a worker thread.
 * g_unpackIdle lets only one thread unpack at a time.
 */
#include "UnpackBook.h"

#include "BookSlot.h"
#include "ClientMessages.h"
#include "DownloadList.h"
#include "DriveInfo.h"
#include "FileHelpers.h"
#include "unzorb/Un7z.h"

using DuiLib::CDuiString;

std::atomic<bool> g_unpackIdle{true};

bool MakeUnpackJob(const CDuiString& programFolder, const CDuiString& item,
                   const std::string& downloadPath, UnpackJob& job) {
  std::optional<BookSlot> slot = BookSlot::FromItem(item);
  if (!slot) return false;
  job.item = item;
  job.archivePath = slot->ArchivePath(programFolder, downloadPath);
  job.destination = slot->CacheFolder(programFolder);
  // Both paths must stay under MAX_PATH (260) characters; a longer one fails the job before any
  // thread starts.
  return job.archivePath.GetLength() < MAX_PATH && job.destination.GetLength() < MAX_PATH;
}

DWORD WINAPI UnpackBookThread(LPVOID parameter) {
  UnpackJob& job = *static_cast<UnpackJob*>(parameter);
  // exchange returns the old value and stores false in one step, so only the thread that finds
  // true unpacks.
  job.unpacked = g_unpackIdle.exchange(false);
  if (job.unpacked) {
    job.result = job.archivePath.IsEmpty() ? UN7Z_BAD_PATH : Un7z(job.archivePath, job.destination);
    // A book that did not unpack whole must not count as cached.
    if (job.result != UN7Z_OK) DeleteFolderTree(job.destination);
    g_unpackIdle = true;
  }
  if (job.notify) PostMessageW(job.notify, WM_UNPACK_FINISHED, 0, 0);
  return 0;
}
