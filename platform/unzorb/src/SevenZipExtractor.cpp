#include "SevenZipExtractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <optional>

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
  Extraction(archive* reader, int folderFd) : reader_(reader), writer_(folderFd) {}

  int Run() {
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader_, &entry)) == ARCHIVE_OK ||
           status == ARCHIVE_WARN) {
      if (!ExtractEntry(entry)) return result_;
    }
    return status == ARCHIVE_EOF ? result_ : UN7Z_DAMAGED;
  }

 private:
  // False when the unpack cannot go on (the archive or the disk failed).
  bool ExtractEntry(archive_entry* entry) {
    // A name that does not convert (a lone surrogate) names no file that
    // could be written: the entry is refused, never dropped unnoticed.
    const char* name = archive_entry_pathname_utf8(entry);
    std::optional<std::string> relative = RelativeEntryPath(name ? name : "");
    if (!name || !relative || archive_entry_hardlink(entry)) return Refuse();

    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        if (relative->empty()) return true;  // the folder itself
        return writer_.MakeFolder(*relative) || Fail(UN7Z_WRITE_FAILED);
      case AE_IFREG:
        if (relative->empty()) return Refuse();
        return ExtractFile(entry, *relative);
      default:
        // Links are never written: whether a set of links stays inside
        // depends on every other link there and to come, so none is trusted.
        // Devices, pipes and sockets neither.
        return Refuse();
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
    result = Extraction(reader.get(), folderFd).Run();
  }
  close(folderFd);
  return result;
}

}  // namespace unzorb
