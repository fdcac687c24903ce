// Conditions under which a program's writes fail: a folder that takes no
// new name and a disk that takes nothing more. A save must then fail and
// keep the file it would have replaced.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <string>

namespace testsupport {

// While it lives no name can be added to the folder, nor one taken away or
// changed, while its files stay writable: a program folder that its user may
// not write. As root (who writes whatever the permissions say) the folder is
// made immutable, else its write permission is taken away.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // False when the folder could not be made read-only.
  bool made() const { return made_; }

 private:
  std::string folder_;
  bool made_ = false;
  bool immutable_ = false;
  mode_t mode_ = 0;
};

// While it lives no file of this process grows past `bytes`, as on a disk
// with that much room left: a write beyond fails (EFBIG) instead of raising
// the signal that would end the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_;
  struct sigaction previousAction_;
};

}  // namespace testsupport
