// A new folder under /tmp for one test (or run), removed with everything in
// it when the object goes.
#pragma once

#include <string>

namespace testsupport {

class TempFolder {
 public:
  // The folder's name starts with prefix, which may hold blanks and
  // non-ASCII characters.
  explicit TempFolder(const std::string& prefix = "vq-test-");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder in POSIX form.
  const std::string& posix() const { return path_; }
  // The folder, or a path under it, in the Windows form (drive Z:).
  std::u16string windows(const std::u16string& under = u"") const;

 private:
  std::string path_;
};

}  // namespace testsupport
