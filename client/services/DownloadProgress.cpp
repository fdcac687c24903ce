/*
 * A gid of "error" is never complete and shows 0; an unfinished download shows its truncated
 * percent, clamped to 0 ... 99.
 */
#include "DownloadProgress.h"

bool IsDownloadComplete(const DLState& download) {
  return download.gid != "error" && download.status == "complete";
}

int ProgressPercent(const DLState& download) {
  if (download.gid == "error") return 0;
  if (IsDownloadComplete(download)) return 100;
  int percent = static_cast<int>(download.progress * 100.0f);
  return percent < 0 ? 0 : percent > 99 ? 99 : percent;
}
