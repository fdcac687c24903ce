/*
 * Writes 7z archives entry by entry through libarchive's writer, and patches a written archive's
 * header in place. WriteCraftedArchive turns each CraftedEntry into an archive_entry, writes its
 * header and then (for files only) its data, and stops at the first failure. ReplaceNameUnit reads
 * the whole file and finds the end header through the 32-byte signature header. It swaps one
 * UTF-16 name unit, then recomputes the header CRC and the start CRC that covers it, in that
 * order.
 */
#include "CraftedArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

uint32_t Crc32(const char* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<unsigned char>(data[i]);
    // The mask 0u - (crc & 1u) is all ones when the low bit is 1, and 0 otherwise, so the
    // polynomial is XORed in only on a 1 bit, with no branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

struct WriterCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

}  // namespace

bool WriteCraftedArchive(const std::filesystem::path& path,
                         const std::vector<CraftedEntry>& entries) {
  std::unique_ptr<archive, WriterCloser> writer(archive_write_new());
  if (archive_write_set_format_7zip(writer.get()) != ARCHIVE_OK ||
      archive_write_open_filename(writer.get(), path.c_str()) != ARCHIVE_OK)
    return false;
  for (const CraftedEntry& crafted : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, crafted.name.c_str());
    // Only files carry data; a link's target goes into its header, and folders carry nothing.
    bool file = crafted.kind == CraftedEntry::kFile;
    switch (crafted.kind) {
      case CraftedEntry::kFolder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case CraftedEntry::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(crafted.content.size()));
        break;
      case CraftedEntry::kLink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_copy_symlink(entry, crafted.content.c_str());
        break;
    }
    // The && stops at a failed header. Comparing the returned count with the content size also
    // catches a short write; empty content writes 0 and matches.
    bool written = archive_write_header(writer.get(), entry) == ARCHIVE_OK &&
                   (!file || archive_write_data(writer.get(), crafted.content.data(),
                                                crafted.content.size()) ==
                                 static_cast<la_ssize_t>(crafted.content.size()));
    // The entry is freed before the possible return, so a failure does not leak it.
    archive_entry_free(entry);
    if (!written) return false;
  }
  return archive_write_close(writer.get()) == ARCHIVE_OK;
}

bool ReplaceNameUnit(const std::filesystem::path& path, char placeholder, char16_t unit) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The signature header: 12 bytes of signature, version and its own
  // checksum, then the next header's offset (after these 32 bytes), size and
  // checksum.
  constexpr size_t kSignatureHeader = 32;
  if (bytes.size() < kSignatureHeader) return false;
  uint64_t offset, size;
  std::memcpy(&offset, &bytes[12], 8);
  std::memcpy(&size, &bytes[20], 8);
  // The end header must lie wholly inside the file. With a 200-byte file, offset 100 and size 60
  // give 192, which passes; size 70 gives 202, which fails.
  if (kSignatureHeader + offset + size > bytes.size()) return false;
  // A name character is stored as two UTF-16LE bytes, so '#' is searched as "#\0". The search
  // starts at the end header, so packed file data is never matched.
  size_t at = bytes.find(std::string{placeholder, '\0'}, kSignatureHeader + offset);
  if (at == std::string::npos) return false;
  // Low byte first: 0xD800 is stored as 00 D8.
  bytes[at] = static_cast<char>(unit & 0xFF);
  bytes[at + 1] = static_cast<char>(unit >> 8);
  uint32_t headerCrc = Crc32(&bytes[kSignatureHeader + offset], size);
  std::memcpy(&bytes[28], &headerCrc, 4);
  // The start CRC covers bytes 12 to 31, which include the header CRC just stored at 28, so it
  // must be computed after it.
  uint32_t startCrc = Crc32(&bytes[12], 20);
  std::memcpy(&bytes[8], &startCrc, 4);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return true;
}
