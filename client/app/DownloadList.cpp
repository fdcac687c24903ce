/*
 * Reads and writes the download list file in fixed-width fields: a count and twelve download
 * records, a count and twelve item states, then twelve book slots. EncodeDownloadList writes the
 * maps in their iteration order. DecodeDownloadList reads through FieldReader into temporaries and
 * copies them into the caller's maps only once the whole file has passed its checks, with one
 * exception noted there. SaveDownloadList and LoadDownloadList wrap the two with the file's
 * writing and reading.
 */
#include "DownloadList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SaveWholeFile.h"

namespace {

using DuiLib::CDuiString;

constexpr size_t kWideField = 520;  // 260 UTF-16 units
constexpr size_t kNarrowField = 260;
// The static_assert fixes the total. The two counts take 4 bytes each, the states 12 * 524 and the
// slots 12 * 1562, which leaves 1568 bytes for each record.
constexpr size_t kRecordSize = kWideField + 3 * kNarrowField + 4 + 4 + sizeof(DownloadRecord::url);
constexpr size_t kStateSize = kWideField + 4;
constexpr size_t kSlotSize = 3 * kWideField + 2;
constexpr uint32_t kItemCount = kBookCount;
constexpr size_t kFileSize =
    4 + kItemCount * kRecordSize + 4 + kItemCount * kStateSize + kBookCount * kSlotSize;
static_assert(kFileSize == 43856);

void PutUint32(std::string& out, uint32_t value) {
  // Little-endian: 12 is written as the bytes 0C 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutWide(std::string& out, const CDuiString& text) {
  // At most 259 units, so every field keeps at least one NUL unit after its text; longer text is
  // cut.
  size_t length = std::min<size_t>(text.GetLength(), kWideField / 2 - 1);
  for (size_t i = 0; i < length; ++i) {
    char16_t unit = text.GetData()[i];
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  out.append(kWideField - 2 * length, '\0');
}

void PutNarrow(std::string& out, const std::string& text) {
  // Copies up to the text's first NUL, at most 259 bytes, then pads the field to 260.
  size_t length = std::min(std::strlen(text.c_str()), kNarrowField - 1);
  out.append(text.c_str(), length);
  out.append(kNarrowField - length, '\0');
}

// Reads fields in file order; every read fails once the bytes run out.
class FieldReader {
 public:
  explicit FieldReader(const std::string& bytes) : bytes_(bytes) {}

  bool Uint32(uint32_t& value) {
    const char* p = Take(4);
    if (!p) return false;
    value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
    return true;
  }
  bool Wide(CDuiString& text) {
    const char* p = Take(kWideField);
    if (!p) return false;
    std::u16string units;
    for (size_t i = 0; i < kWideField; i += 2) {
      char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(p[i]) |
                                            static_cast<unsigned char>(p[i + 1]) << 8);
      if (unit == 0) break;
      units += unit;
    }
    text = units.c_str();
    return true;
  }
  bool Narrow(std::string& text) {
    const char* p = Take(kNarrowField);
    if (!p) return false;
    text.assign(p, strnlen(p, kNarrowField));
    return true;
  }
  bool Raw(void* out, size_t size) {
    const char* p = Take(size);
    if (p) std::memcpy(out, p, size);
    return p != nullptr;
  }

 private:
  const char* Take(size_t size) {
    // offset_ never passes the size, so the subtraction cannot wrap. A read that does not fit
    // leaves offset_ unchanged.
    if (bytes_.size() - offset_ < size) return nullptr;
    const char* p = bytes_.data() + offset_;
    offset_ += size;
    return p;
  }

  const std::string& bytes_;
  size_t offset_ = 0;
};

bool ReadRecord(FieldReader& in, CDuiString& item, DownloadRecord& record) {
  uint32_t totalLength, progressBits;
  if (!in.Wide(item) || !in.Narrow(record.gid) || !in.Narrow(record.path) ||
      !in.Narrow(record.status) || !in.Uint32(totalLength) || !in.Uint32(progressBits) ||
      !in.Raw(record.url, sizeof(DownloadRecord::url))) {
    return false;
  }
  record.totalLength = static_cast<int32_t>(totalLength);
  std::memcpy(&record.progress, &progressBits, sizeof record.progress);
  // The last url byte is forced to NUL, so the array holds a terminated text whatever the file
  // held.
  record.url[sizeof(DownloadRecord::url) - 1] = '\0';
  // Only "download" followed by 1 to 12 passes; ItemNumber also reads "07" as 7.
  return ItemNumber(item, 8) != 0 && item.Left(8) == u"download";
}

bool ReadSlot(FieldReader& in, BookInfo& slot) {
  unsigned char flags[2];
  if (!in.Wide(slot.version) || !in.Wide(slot.name) || !in.Wide(slot.path) || !in.Raw(flags, 2)) {
    return false;
  }
  slot.updateAvailable = flags[0] != 0;
  slot.hasName = flags[1] != 0;
  return true;
}

}  // namespace

int ItemNumber(const CDuiString& name, int prefixLength) {
  // Accepts one or two digits after the prefix that give 1 to 12, and returns 0 for anything else.
  // With prefix length 8, download12 gives 12 and download13 gives 0.
  if (name.GetLength() <= prefixLength || name.GetLength() > prefixLength + 2) return 0;
  int number = 0;
  for (int i = prefixLength; i < name.GetLength(); ++i) {
    WCHAR c = name[i];
    if (c < u'0' || c > u'9') return 0;
    number = number * 10 + (c - u'0');
  }
  return number >= 1 && number <= kBookCount ? number : 0;
}

std::string EncodeDownloadList(const DownloadMap& downloads, const ItemStateMap& itemStates,
                               const BookSlots& bookSlots) {
  std::string out;
  out.reserve(kFileSize);
  // The count written is the map's size. DecodeDownloadList accepts only 12, so a map of any other
  // size makes a file that will not load.
  PutUint32(out, static_cast<uint32_t>(downloads.size()));
  for (const auto& [item, record] : downloads) {
    PutWide(out, item);
    PutNarrow(out, record.gid);
    PutNarrow(out, record.path);
    PutNarrow(out, record.status);
    PutUint32(out, static_cast<uint32_t>(record.totalLength));
    uint32_t progressBits;
    std::memcpy(&progressBits, &record.progress, sizeof progressBits);
    PutUint32(out, progressBits);
    out.append(record.url, sizeof(DownloadRecord::url));
  }
  PutUint32(out, static_cast<uint32_t>(itemStates.size()));
  for (const auto& [item, state] : itemStates) {
    PutWide(out, item);
    PutUint32(out, static_cast<uint32_t>(state));
  }
  for (const BookInfo& slot : bookSlots) {
    PutWide(out, slot.version);
    PutWide(out, slot.name);
    PutWide(out, slot.path);
    out += static_cast<char>(slot.updateAvailable ? 1 : 0);
    out += static_cast<char>(slot.hasName ? 1 : 0);
  }
  return out;
}

HRESULT DecodeDownloadList(const std::string& bytes, DownloadMap& downloads,
                           ItemStateMap& itemStates, BookSlots& bookSlots) {
  FieldReader in(bytes);
  uint32_t count = 0;
  // A first count other than 12 fails before anything reaches the caller's maps.
  if (!in.Uint32(count) || count != kItemCount) return E_FAIL;

  DownloadMap readRecords;
  for (uint32_t i = 0; i < kItemCount; ++i) {
    CDuiString item;
    DownloadRecord record;
    if (!ReadRecord(in, item, record)) return E_FAIL;
    // For a duplicate item, the record read last is kept.
    readRecords[item] = record;
  }
  if (!in.Uint32(count)) return E_FAIL;
  // Here the twelve records are read but the second count is not 12. Those records are still
  // merged into downloads before the failure is returned.
  if (count != kItemCount) {
    for (auto& [item, record] : readRecords) downloads[item] = record;
    return E_FAIL;
  }
  // The size is checked only after the records and the second count, so a file of the wrong length
  // can still reach the merge above.
  if (bytes.size() != kFileSize) return E_FAIL;

  ItemStateMap readStates;
  for (uint32_t i = 0; i < kItemCount; ++i) {
    CDuiString item;
    uint32_t state;
    if (!in.Wide(item) || !in.Uint32(state)) return E_FAIL;
    if (ItemNumber(item, 8) == 0 || item.Left(8) != u"download" || state > ItemState::Opened)
      return E_FAIL;
    readStates[item] = static_cast<int32_t>(state);
  }
  BookSlots readSlots;
  for (BookInfo& slot : readSlots) {
    if (!ReadSlot(in, slot)) return E_FAIL;
  }

  // Entries are merged: items missing from the file keep whatever the caller's maps already held.
  for (auto& [item, record] : readRecords) downloads[item] = record;
  for (auto& [item, state] : readStates) itemStates[item] = state;
  for (int k = 0; k < kBookCount; ++k) {
    bookSlots[k].version = readSlots[k].version;
    bookSlots[k].name = readSlots[k].name;
    bookSlots[k].path = readSlots[k].path;
    bookSlots[k].updateAvailable = readSlots[k].updateAvailable;
    bookSlots[k].hasName = readSlots[k].hasName;
  }
  return S_OK;
}

HRESULT SaveDownloadList(const CDuiString& path, const DownloadMap& downloads,
                         const ItemStateMap& itemStates, const BookSlots& bookSlots) {
  std::string bytes = EncodeDownloadList(downloads, itemStates, bookSlots);
  FileSave saved = SaveWholeFile(path, bytes.data(), bytes.size());
  // Only a file that could not be created is reported, on stdout; any result other than kSaved
  // becomes E_FAIL.
  if (saved == FileSave::kNotCreated) std::fputs("cannot open file\n", stdout);
  return saved == FileSave::kSaved ? S_OK : E_FAIL;
}

HRESULT LoadDownloadList(const CDuiString& path, DownloadMap& downloads, ItemStateMap& itemStates,
                         BookSlots& bookSlots) {
  FILE* file = _wfopen(path, u"rb");
  if (!file) return E_FAIL;
  // One byte more than a list holds, so a longer file shows.
  std::string bytes(kFileSize + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return DecodeDownloadList(bytes, downloads, itemStates, bookSlots);
}
