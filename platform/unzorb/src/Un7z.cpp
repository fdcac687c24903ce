/*
 * Maps both UTF-16 paths to POSIX ones, creates the destination folder, and then hands the
 * unpacking to the archive module.
 */
#include "unzorb/Un7z.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "ArchiveModule.h"
#include "winapi/paths.h"

namespace {

bool MapPath(const WCHAR* path, std::string& posix) {
  // An empty path, whether before or after mapping, counts as a bad path.
  return path && *path && winapi::ToPosixPath(path, posix) && !posix.empty();
}

}  // namespace

int Un7z(const WCHAR* archivePath, const WCHAR* destFolder) {
  std::string archive, folder;
  if (!MapPath(archivePath, archive) || !MapPath(destFolder, folder)) return UN7Z_BAD_PATH;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return UN7Z_NO_FOLDER;
  unzorb::ExtractFunction extract = unzorb::ArchiveModuleExtract();
  // Without its module the library cannot open any archive.
  return extract ? extract(archive.c_str(), folder.c_str()) : UN7Z_CANNOT_OPEN;
}
