// Writes entries below one folder without ever following a link on the way,
// so nothing can be written outside it; files appear under their names only
// when complete (temporary name, then rename).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace unzorb {

class FolderWriter {
 public:
  explicit FolderWriter(int folderFd) : folderFd_(folderFd) {}
  ~FolderWriter();
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;

  // relative: "/"-separated, no "." or ".." parts (RelativeEntryPath).
  bool MakeFolder(const std::string& relative);

  // One file at a time: Begin, Write any number of times, then Commit (which
  // puts it under its name) or Abandon (which leaves the old file alone).
  bool BeginFile(const std::string& relative, mode_t mode);
  bool Write(const void* data, size_t size, int64_t offset);
  bool CommitFile(int64_t size, bool hasTime, time_t modified);
  void AbandonFile();

 private:
  // The folder that holds relative's last part (created when missing), or -1;
  // leaf receives that last part.
  int OpenParent(const std::string& relative, std::string& leaf);
  bool PlaceUnderName(int parentFd, const std::string& tempName, const std::string& leaf);

  int folderFd_;
  int parentFd_ = -1;
  int fileFd_ = -1;
  std::string tempName_;
  std::string leaf_;
};

// A name for a temporary entry that no other writer of this process uses:
// ".un7z-<process id>-<number>".
std::string TemporaryName();

// True for a temporary entry's name that no writer at work can own: its
// process has ended, or it is this process's id with a number not named
// yet (an earlier process had the id).
bool IsStaleTemporaryName(const std::string& name);

}  // namespace unzorb
