// The archive module's one entry point, as Un7z finds it.
#pragma once

namespace unzorb {

// Unpacks the archive into the existing folder (POSIX paths); an Un7zResult.
using ExtractFunction = int (*)(const char* archivePath, const char* folderPath);

constexpr char kArchiveModuleFileName[] = "libUnzorbArchive.so";
constexpr char kExtractEntryName[] = "unzorb_extract_seven_zip";

// The module's entry, loaded from this library's own folder on the first
// call. Null when the module is missing or not this build's (said once on
// standard error).
ExtractFunction ArchiveModuleExtract();

}  // namespace unzorb
