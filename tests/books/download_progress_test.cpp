#include <gtest/gtest.h>

#include "DownloadProgress.h"

namespace {

DLState Download(const char* gid, const char* status, float progress) {
  DLState download;
  download.gid = gid;
  download.status = status;
  download.progress = progress;
  return download;
}

}  // namespace

// Only aria2's "complete" makes a package whole: a paused, waiting, active or
// failed download whose byte ratio reads 1 (rounding, counts saturated at
// 2 GiB) must never be unpacked.
TEST(DownloadProgress, OnlyACompleteDownloadIsWholeAndShowsFull) {
  struct Case {
    const char* gid;
    const char* status;
    float progress;
    bool complete;
    int percent;
  } cases[] = {
      {"2089b05ecca3d829", "complete", 1.0f, true, 100},
      {"2089b05ecca3d829", "paused", 1.0f, false, 99},
      {"2089b05ecca3d829", "active", 1.0f, false, 99},
      {"2089b05ecca3d829", "waiting", 1.0f, false, 99},
      {"2089b05ecca3d829", "error", 1.0f, false, 99},
      {"2089b05ecca3d829", "", 1.0f, false, 99},
      {"2089b05ecca3d829", "active", 0.4567f, false, 45},
      {"2089b05ecca3d829", "paused", 0.0f, false, 0},
      {"error", "complete", 1.0f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gid) + " " + c.status + " " + std::to_string(c.progress));
    DLState download = Download(c.gid, c.status, c.progress);
    EXPECT_EQ(IsDownloadComplete(download), c.complete);
    EXPECT_EQ(ProgressPercent(download), c.percent);
  }
}
