/*
 * Writes entries below one open folder, walking each relative path one part at a time with openat
 * so that no link is followed. Each file is written under a temporary name built from the process
 * id and a counter. On commit it is renamed over its leaf; on abandon it is unlinked. The members
 * parentFd_, fileFd_, tempName_ and leaf_ carry that one file from BeginFile through Write to
 * CommitFile.
 */
#include "FolderWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace unzorb {
namespace {

// O_NOFOLLOW together with O_DIRECTORY makes openat fail on a link or a non-folder, so each step
// only ever enters a real folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens (and creates when missing) the folder part below parentFd; -1 when it
// is a link or a file.
int OpenOrMakeFolder(int parentFd, const std::string& part) {
  int fd = openat(parentFd, part.c_str(), kFolderFlags);
  // Another writer may create the folder between the failed open and mkdirat; EEXIST then falls
  // through to the second open.
  if (fd < 0 && errno == ENOENT) {
    if (mkdirat(parentFd, part.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    fd = openat(parentFd, part.c_str(), kFolderFlags);
  }
  return fd;
}

constexpr char kTemporaryPrefix[] = ".un7z-";
std::atomic<unsigned long> g_temporaryCounter{0};

// The digits of text from position at up to the first non-digit (at most
// 19 of them); false when there are none.
bool ReadNumber(const std::string& text, size_t& at, unsigned long long& value) {
  size_t start = at;
  value = 0;
  // Nineteen digits always fit in unsigned long long. A longer run stops there, and the next check
  // on '-' or on the end of the name then fails.
  while (at < text.size() && at - start < 19 && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[at++] - '0');
  }
  return at > start;
}

}  // namespace

std::string TemporaryName() {
  return kTemporaryPrefix + std::to_string(getpid()) + "-" + std::to_string(g_temporaryCounter++);
}

bool IsStaleTemporaryName(const std::string& name) {
  size_t at = sizeof kTemporaryPrefix - 1;
  unsigned long long pid = 0, number = 0;
  if (name.compare(0, at, kTemporaryPrefix) != 0 || !ReadNumber(name, at, pid) ||
      at >= name.size() || name[at++] != '-' || !ReadNumber(name, at, number) ||
      at != name.size()) {
    return false;
  }
  // Numbers below the counter were handed out by this process and may still be in use. A higher
  // number can only come from an earlier process that had the same id.
  if (pid == static_cast<unsigned long long>(getpid())) return number >= g_temporaryCounter;
  // Another id counts as stale only when kill reports ESRCH; any other failure, such as EPERM,
  // keeps the entry.
  return pid > 0 && pid <= INT32_MAX && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

FolderWriter::~FolderWriter() { AbandonFile(); }

int FolderWriter::OpenParent(const std::string& relative, std::string& leaf) {
  // Works on a duplicate so that closing each step's descriptor never closes folderFd_. For
  // "a/b/c" it opens "a", then "b", and leaf becomes "c".
  int fd = dup(folderFd_);
  size_t start = 0;
  for (size_t slash = relative.find('/'); fd >= 0 && slash != std::string::npos;
       slash = relative.find('/', start)) {
    int next = OpenOrMakeFolder(fd, relative.substr(start, slash - start));
    close(fd);
    fd = next;
    start = slash + 1;
  }
  leaf = relative.substr(start);
  return fd;
}

bool FolderWriter::MakeFolder(const std::string& relative) {
  std::string leaf;
  int parentFd = OpenParent(relative, leaf);
  if (parentFd < 0) return false;
  int fd = OpenOrMakeFolder(parentFd, leaf);
  close(parentFd);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool FolderWriter::PlaceUnderName(int parentFd, const std::string& tempName,
                                  const std::string& leaf) {
  if (renameat(parentFd, tempName.c_str(), parentFd, leaf.c_str()) == 0) return true;
  unlinkat(parentFd, tempName.c_str(), 0);
  return false;
}

bool FolderWriter::BeginFile(const std::string& relative, mode_t mode) {
  AbandonFile();
  parentFd_ = OpenParent(relative, leaf_);
  if (parentFd_ < 0) return false;
  tempName_ = TemporaryName();
  fileFd_ = openat(parentFd_, tempName_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fileFd_ < 0) {
    AbandonFile();
    return false;
  }
  return true;
}

bool FolderWriter::Write(const void* data, size_t size, int64_t offset) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = pwrite(fileFd_, bytes, size, offset);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes would otherwise loop forever, so it counts as a failure.
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return true;
}

bool FolderWriter::CommitFile(int64_t size, bool hasTime, time_t modified) {
  // Setting the length to the entry's size makes bytes that no block wrote read as zeros, and it
  // also drops anything past the end.
  bool whole = ftruncate(fileFd_, size) == 0;
  if (whole && hasTime) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
    futimens(fileFd_, times);
  }
  whole = close(fileFd_) == 0 && whole;  // a full disk may show only here
  fileFd_ = -1;
  if (whole) {
    whole = PlaceUnderName(parentFd_, tempName_, leaf_);
  } else {
    unlinkat(parentFd_, tempName_.c_str(), 0);
  }
  close(parentFd_);
  parentFd_ = -1;
  return whole;
}

void FolderWriter::AbandonFile() {
  if (fileFd_ >= 0) close(fileFd_);
  if (parentFd_ >= 0) {
    unlinkat(parentFd_, tempName_.c_str(), 0);
    close(parentFd_);
  }
  fileFd_ = parentFd_ = -1;
}

}  // namespace unzorb
