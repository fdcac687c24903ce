#include "DownloadRecord.h"

#include <cstring>

namespace {
// Stands in until the server names a book's package; a download started with
// it fails in the engine and shows 0 %.
const char kDefaultPackageUrl[] = "http://127.0.0.1/package.7z";
}  // namespace

DownloadRecord MakeDefaultDownloadRecord() {
  DownloadRecord record;
  std::strncpy(record.url, kDefaultPackageUrl, sizeof(record.url) - 1);
  return record;
}
