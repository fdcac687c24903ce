// The unpacking itself, on POSIX paths.
#pragma once

#include <string>

namespace unzorb {

// Unpacks the 7z archive at archivePath into the existing folder folderPath;
// an Un7zResult.
int ExtractSevenZip(const std::string& archivePath, const std::string& folderPath);

}  // namespace unzorb
