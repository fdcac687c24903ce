// The archive library's module: the unpacking over libarchive. Un7z loads it
// on the first unpack, so a program that links the archive library starts
// without libarchive and the libraries it pulls in.
#include "ArchiveModule.h"

#include "SevenZipExtractor.h"

extern "C" __attribute__((visibility("default"))) int unzorb_extract_seven_zip(
    const char* archivePath, const char* folderPath) {
  return unzorb::ExtractSevenZip(archivePath, folderPath);
}
