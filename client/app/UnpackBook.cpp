#include "UnpackBook.h"

#include <memory>

#include "DownloadList.h"
#include "DriveInfo.h"
#include "FileHelpers.h"
#include "unzorb/Un7z.h"

using DuiLib::CDuiString;

std::atomic<bool> g_unpackIdle{true};
CDuiString g_unpackItem;

bool MakeUnpackJob(const CDuiString& programFolder, const CDuiString& item,
                   const std::string& downloadPath, UnpackJob& job) {
  int number = ItemNumber(item, 8);
  if (number == 0) return false;
  size_t slash = downloadPath.rfind('/');
  std::string fileName = slash == std::string::npos ? downloadPath : downloadPath.substr(slash + 1);
  CDuiString book;
  book.Format(u"MyCaChe\\book%d", number);
  job.item = item;
  CDuiString archiveName = winapi::FromAnsi(fileName).c_str();
  job.archivePath = IsPlainFileName(archiveName) ? programFolder + u"KJ_DowndLoads\\" + archiveName
                                                 : CDuiString();
  job.destination = programFolder + book;
  return job.archivePath.GetLength() < MAX_PATH && job.destination.GetLength() < MAX_PATH;
}

DWORD WINAPI UnpackBookThread(LPVOID parameter) {
  std::unique_ptr<UnpackJob> job(static_cast<UnpackJob*>(parameter));
  if (!g_unpackIdle.exchange(false)) return 0;  // another unpack works; the item stays Downloaded
  bool plainArchive = !job->archivePath.IsEmpty();
  if (plainArchive && _waccess(job->archivePath, 0) != 0) {
    g_unpackIdle = true;
    return 0;
  }
  job->result = plainArchive ? Un7z(job->archivePath, job->destination) : UN7Z_BAD_PATH;
  // A book that did not unpack whole must not count as cached.
  if (job->result != UN7Z_OK) DeleteFolderTree(job->destination);
  if (job->finished) job->finished(*job);
  if (plainArchive) {
    OutputDebugStringW(_wremove(job->archivePath) == 0 ? u"删除成功\n" : u"删除失败\n");
  }
  g_unpackIdle = true;
  return 0;
}
