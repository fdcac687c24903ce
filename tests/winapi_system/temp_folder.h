// A temporary folder for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <windows.h>

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vq-sys-XXXXXX").string();
    posix_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(posix_, ignored);
  }
  const std::string& posix() const { return posix_; }
  // The folder, or a path under it, in the Windows form.
  std::u16string windows(const std::u16string& under = u"") const {
    std::u16string path = winapi::WindowsPath(posix_);
    return under.empty() ? path : path + u"\\" + under;
  }

 private:
  std::string posix_;
};
