/*
 * Creates a unique folder under /tmp with mkdtemp and removes it with all its contents in the
 * destructor; windows() maps the folder through winapi::WindowsPath.
 */
#include "TempFolder.h"

#include <stdlib.h>

#include <filesystem>

#include "winapi/paths.h"

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  // mkdtemp fills in the XXXXXX; on failure path_ stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::u16string TempFolder::windows(const std::u16string& under) const {
  std::u16string folder = winapi::WindowsPath(path_);
  return under.empty() ? folder : folder + u"\\" + under;
}

}  // namespace testsupport
