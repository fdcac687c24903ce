#include "SevenZipExtractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "EntryPolicy.h"
#include "FolderWriter.h"
#include "StaleTemporaries.h"
#include "unzorb/Un7z.h"

namespace unzorb {
namespace {

constexpr size_t kReadBlock = 1 << 20;

// Entry names are stored as UTF-16; libarchive hands them over in the
// calling thread's character set, which must be UTF-8 to keep Chinese names.
class Utf8NamesOnThisThread {
 public:
  Utf8NamesOnThisThread() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    if (utf8_) previous_ = uselocale(utf8_);
  }
  ~Utf8NamesOnThisThread() {
    if (!utf8_) return;
    uselocale(previous_);
    freelocale(utf8_);
  }

 private:
  locale_t utf8_;
  locale_t previous_ = nullptr;
};

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

class Extraction {
 public:
  Extraction(archive* reader, int folderFd, std::string folderPath)
      : reader_(reader), writer_(folderFd), folderPath_(std::move(folderPath)) {}

  int Run() {
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader_, &entry)) == ARCHIVE_OK ||
           status == ARCHIVE_WARN) {
      if (!ExtractEntry(entry)) return result_;
    }
    if (status != ARCHIVE_EOF) return UN7Z_DAMAGED;
    RemoveLinksResolvingOutside();
    return result_;
  }

 private:
  // False when the unpack cannot go on (the archive or the disk failed).
  bool ExtractEntry(archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name) name = archive_entry_pathname(entry);
    std::optional<std::string> relative = RelativeEntryPath(name ? name : "");
    if (!relative || archive_entry_hardlink(entry)) return Refuse();
    if (relative->empty()) return true;  // the folder itself

    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        return writer_.MakeFolder(*relative) || Fail(UN7Z_WRITE_FAILED);
      case AE_IFLNK: {
        const char* target = archive_entry_symlink_utf8(entry);
        if (!target) target = archive_entry_symlink(entry);
        if (!target || !LinkTargetStaysInside(*relative, target)) return Refuse();
        if (!writer_.MakeLink(*relative, target)) return Fail(UN7Z_WRITE_FAILED);
        links_.push_back(*relative);
        return true;
      }
      case AE_IFREG:
        return ExtractFile(entry, *relative);
      default:
        return Refuse();  // devices, pipes, sockets
    }
  }

  bool ExtractFile(archive_entry* entry, const std::string& relative) {
    mode_t mode = archive_entry_perm(entry) & 0777;
    if (!writer_.BeginFile(relative, mode ? mode : 0644)) return Fail(UN7Z_WRITE_FAILED);
    const void* block;
    size_t size;
    la_int64_t offset;
    int status;
    while ((status = archive_read_data_block(reader_, &block, &size, &offset)) == ARCHIVE_OK) {
      if (!writer_.Write(block, size, offset)) {
        writer_.AbandonFile();
        return Fail(UN7Z_WRITE_FAILED);
      }
    }
    if (status != ARCHIVE_EOF) {
      writer_.AbandonFile();
      return Fail(UN7Z_DAMAGED);
    }
    bool hasTime = archive_entry_mtime_is_set(entry);
    if (!writer_.CommitFile(archive_entry_size(entry), hasTime, archive_entry_mtime(entry))) {
      return Fail(UN7Z_WRITE_FAILED);
    }
    return true;
  }

  // Links that each stay inside may still lead out together (a link through
  // another link); once all are in place, the real resolution decides.
  void RemoveLinksResolvingOutside() {
    char resolved[PATH_MAX];
    std::string inside = folderPath_ + "/";
    for (const std::string& link : links_) {
      std::string path = folderPath_ + "/" + link;
      if (!realpath(path.c_str(), resolved)) continue;  // dangling: leads nowhere
      std::string target = resolved;
      if (target != folderPath_ && target.compare(0, inside.size(), inside) != 0) {
        unlink(path.c_str());
        result_ = UN7Z_REFUSED_ENTRY;
      }
    }
  }

  bool Refuse() {
    if (result_ == UN7Z_OK) result_ = UN7Z_REFUSED_ENTRY;
    return archive_read_data_skip(reader_) >= ARCHIVE_WARN || Fail(UN7Z_DAMAGED);
  }

  bool Fail(int result) {
    result_ = result;
    return false;
  }

  archive* reader_;
  FolderWriter writer_;
  std::string folderPath_;
  std::vector<std::string> links_;
  int result_ = UN7Z_OK;
};

}  // namespace

int ExtractSevenZip(const std::string& archivePath, const std::string& folderPath) {
  char resolved[PATH_MAX];
  if (!realpath(folderPath.c_str(), resolved)) return UN7Z_NO_FOLDER;
  int folderFd = open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return UN7Z_NO_FOLDER;
  RemoveStaleTemporaries(folderFd);

  Utf8NamesOnThisThread utf8Names;
  std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
  archive_read_support_format_7zip(reader.get());
  int result = UN7Z_CANNOT_OPEN;
  if (archive_read_open_filename(reader.get(), archivePath.c_str(), kReadBlock) == ARCHIVE_OK) {
    result = Extraction(reader.get(), folderFd, resolved).Run();
  }
  close(folderFd);
  return result;
}

}  // namespace unzorb
