/*
 * Tests the binary download list, which holds a record count and fixed-size download records keyed
 * by item name, then a state count and item states, then kBookCount book slots. EncodeDownloadList
 * and DecodeDownloadList turn the three containers into bytes and back. SaveDownloadList and
 * LoadDownloadList do the same through a file. The save writes the name that SaveTemporary gives
 * first, then puts the list at its own name. The tests check the layout byte for byte, the round
 * trip, how long texts are cut, the rejection of damaged input, and saves that meet failing writes
 * or planted links.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "DownloadList.h"
#include "Files.h"
#include "PlantedLink.h"
#include "SaveWholeFile.h"
#include "TempFolder.h"
#include "WriteFailures.h"
#include "winapi/paths.h"

namespace fs = std::filesystem;
using DuiLib::CDuiString;

namespace {

// Builds the key the list stores records under: 3 gives download3.
CDuiString Item(int k) {
  CDuiString name;
  name.Format(u"download%d", k);
  return name;
}

// The three containers that encode and decode take together; bookSlots[k - 1] belongs to download
// k.
struct ListState {
  DownloadMap downloads;
  ItemStateMap itemStates;
  BookSlots bookSlots;
};

// The fields vary with k so that records differ. Status alternates between active and paused,
// progress is 0.25 * (k % 5) so record 10 has 0, the state is k % 6, and updateAvailable is set
// only when k is divisible by 4. The uri is filled so that the round trip shows it is not saved.
ListState SampleList() {
  ListState list;
  for (int k = 1; k <= 12; ++k) {
    DownloadRecord record;
    record.gid = "2089b05ecca3d82" + std::to_string(k);
    record.path = "/程序/KJ_DowndLoads/by0" + std::to_string(k) + ".7z";
    record.status = k % 2 ? "active" : "paused";
    record.uri = "not saved";
    record.totalLength = 1000 * k;
    record.progress = 0.25f * (k % 5);
    std::snprintf(record.url, sizeof record.url, "http://127.0.0.1:18080/packages/by%02d.7z", k);
    list.downloads[Item(k)] = record;
    list.itemStates[Item(k)] = k % 6;
    BookInfo& slot = list.bookSlots[k - 1];
    slot.version = k % 3 ? u"-1" : u"2.0";
    slot.name.Format(u"by%02d 语文", k);
    slot.path.Format(u"http://127.0.0.1:18080/books/by%02d/index.html", k);
    slot.updateAvailable = k % 4 == 0;
    slot.hasName = k % 2 == 0;
  }
  return list;
}

std::string Encode(const ListState& list) {
  return EncodeDownloadList(list.downloads, list.itemStates, list.bookSlots);
}

// Reads four bytes at the offset in host byte order, the form in which the counts and lengths are
// compared.
uint32_t Uint32At(const std::string& bytes, size_t offset) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Reads UTF-16 stored low byte first, up to the first zero unit; it has no bound of its own and
// stops only at a terminator inside the field.
std::u16string WideAt(const std::string& bytes, size_t offset) {
  std::u16string text;
  for (size_t i = offset;; i += 2) {
    char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (!unit) return text;
    text += unit;
  }
}

// Checks the half-open range [from, to).
bool ZerosFrom(const std::string& bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

TEST(DownloadList, FileLayoutIsByteForByte) {
  ListState list = SampleList();
  std::string bytes = Encode(list);

  // A 4-byte count and 12 records of 1568 bytes end at 18820; a 4-byte state count and 12 states
  // of 524 bytes end at 25112; 12 slots of 1562 bytes end at 43856.
  ASSERT_EQ(bytes.size(), 43856u);
  EXPECT_EQ(Uint32At(bytes, 0), 12u);
  // Records in the map's text order: download1, download10, download11, download12, download2 ...
  EXPECT_EQ(WideAt(bytes, 4), u"download1");
  // download10 sorts second because names are ordered as text, so it starts one record size past
  // the count.
  EXPECT_EQ(WideAt(bytes, 4 + 1568), u"download10");
  EXPECT_EQ(WideAt(bytes, 4 + 4 * 1568), u"download2");
  size_t record10 = 4 + 1568;
  // Within a record come a 520-byte wide item name, then 260-byte narrow fields: gid at 520, path
  // at 780 and status at 1040. The total length sits at 1300, progress at 1304, and the url runs
  // from 1308 to the record's end.
  EXPECT_EQ(std::string(bytes.data() + record10 + 520), "2089b05ecca3d8210");
  EXPECT_EQ(std::string(bytes.data() + record10 + 780), "/程序/KJ_DowndLoads/by010.7z");
  EXPECT_EQ(std::string(bytes.data() + record10 + 1040), "paused");
  EXPECT_EQ(Uint32At(bytes, record10 + 1300), 10000u);
  float progress;
  std::memcpy(&progress, bytes.data() + record10 + 1304, 4);
  // For k = 10, 0.25 * (10 % 5) gives 0.
  EXPECT_EQ(progress, 0.0f);
  EXPECT_EQ(std::string(bytes.data() + record10 + 1308), "http://127.0.0.1:18080/packages/by10.7z");
  EXPECT_TRUE(
      ZerosFrom(bytes, record10 + 1308 + 39, record10 + 1568));  // whole url field, zero-filled
  // The gid text is 17 bytes, and the rest of its 260-byte field is zero too.
  EXPECT_TRUE(ZerosFrom(bytes, record10 + 520 + 17, record10 + 780));

  // The state count sits at 18820. Each state entry is a 520-byte name and a 4-byte value, in the
  // same text order: download10 is second, with state 10 % 6 = 4.
  EXPECT_EQ(Uint32At(bytes, 18820), 12u);
  EXPECT_EQ(WideAt(bytes, 18824 + 524), u"download10");
  EXPECT_EQ(Uint32At(bytes, 18824 + 524 + 520), 4u);

  // A slot holds version, name and path as 520-byte wide fields, then two flag bytes. For k = 4
  // both flags are set, because 4 % 4 and 4 % 2 are 0.
  size_t slot4 = 25112 + 3 * 1562;  // slot [3] belongs to download4
  EXPECT_EQ(WideAt(bytes, slot4), u"-1");
  EXPECT_EQ(WideAt(bytes, slot4 + 520), u"by04 语文");
  EXPECT_EQ(WideAt(bytes, slot4 + 1040), u"http://127.0.0.1:18080/books/by04/index.html");
  EXPECT_EQ(bytes[slot4 + 1560], 1);  // updateAvailable before hasName
  EXPECT_EQ(bytes[slot4 + 1561], 1);
  // download1's slot: 1 % 4 is not 0, so its updateAvailable byte is 0.
  EXPECT_EQ(bytes[25112 + 1560], 0);
}

TEST(DownloadList, SavedListLoadsBackWithoutTheUri) {
  ListState saved = SampleList();
  // A folder name with non-ASCII text and a space exercises the path conversion.
  fs::path folder = fs::temp_directory_path() / "下载 列表-test";
  fs::create_directories(folder);
  CDuiString path = winapi::WindowsPath((folder / "config.dat").string()).c_str();
  ASSERT_EQ(SaveDownloadList(path, saved.downloads, saved.itemStates, saved.bookSlots), S_OK);
  // The file is exactly the encoded size, and the temporary is gone after a good save.
  EXPECT_EQ(fs::file_size(folder / "config.dat"), 43856u);
  EXPECT_FALSE(fs::exists(folder / "config.dat.tmp"));

  ListState loaded;
  ASSERT_EQ(LoadDownloadList(path, loaded.downloads, loaded.itemStates, loaded.bookSlots), S_OK);
  EXPECT_EQ(loaded.itemStates, saved.itemStates);
  for (const auto& [item, record] : saved.downloads) {
    const DownloadRecord& back = loaded.downloads[item];
    EXPECT_EQ(back.gid, record.gid);
    EXPECT_EQ(back.path, record.path);
    EXPECT_EQ(back.status, record.status);
    EXPECT_EQ(back.uri, "");
    EXPECT_EQ(back.totalLength, record.totalLength);
    EXPECT_EQ(back.progress, record.progress);
    EXPECT_EQ(std::memcmp(back.url, record.url, sizeof record.url), 0);
  }
  for (int k = 0; k < kBookCount; ++k) {
    EXPECT_EQ(loaded.bookSlots[k].version, saved.bookSlots[k].version);
    EXPECT_EQ(loaded.bookSlots[k].name, saved.bookSlots[k].name);
    EXPECT_EQ(loaded.bookSlots[k].path, saved.bookSlots[k].path);
    EXPECT_EQ(loaded.bookSlots[k].updateAvailable, saved.bookSlots[k].updateAvailable);
    EXPECT_EQ(loaded.bookSlots[k].hasName, saved.bookSlots[k].hasName);
  }
  fs::remove_all(folder);
}

// A 520-byte wide field holds 259 units and a terminator. Names of 259 units fit whole, and 260
// are cut to 259 with the field's last two bytes zero. The 260-byte narrow path field cuts 400
// bytes to 259 in the same way.
TEST(DownloadList, TextsFillTheirFieldsAndNeverRunPast) {
  ListState list = SampleList();
  std::u16string name259(259, u'书');
  list.bookSlots[0].name = name259.c_str();
  list.bookSlots[1].name = (name259 + u"长").c_str();
  list.downloads[Item(1)].path = std::string(259, 'p');
  list.downloads[Item(2)].path = std::string(400, 'q');
  std::string bytes = Encode(list);
  ASSERT_EQ(bytes.size(), 43856u);

  // Decoding into a filled SampleList shows that the decode overwrites every field it reads.
  ListState loaded = SampleList();
  ASSERT_EQ(DecodeDownloadList(bytes, loaded.downloads, loaded.itemStates, loaded.bookSlots), S_OK);
  EXPECT_EQ(std::u16string(loaded.bookSlots[0].name.GetData()), name259);
  EXPECT_EQ(std::u16string(loaded.bookSlots[1].name.GetData()), name259);  // cut to the field
  EXPECT_EQ(bytes[25112 + 520 + 518], 0);
  EXPECT_EQ(bytes[25112 + 520 + 519], 0);
  EXPECT_EQ(loaded.downloads[Item(1)].path, std::string(259, 'p'));
  EXPECT_EQ(loaded.downloads[Item(2)].path, std::string(259, 'q'));
}

// Whatever the file holds, a load either takes a whole list or fails; only a
// state count other than 12 keeps the records read before it.
TEST(DownloadList, ShortDamagedOrForeignFilesReadAsNoList) {
  std::string good = Encode(SampleList());
  auto withUint32 = [&](size_t offset, uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  std::string badName = good;
  badName[4 + 2 * 8] = 'x';  // download1 -> downloadx
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"record count 11", withUint32(0, 11)},
      {"record count 13", withUint32(0, 13)},
      {"cut inside the records", good.substr(0, 5000)},
      {"cut inside the states", good.substr(0, 20000)},
      {"cut inside the slots", good.substr(0, 43855)},
      {"one byte more", good + '\0'},
      {"garbage", std::string(43856, '\xA7')},
      {"state out of range", withUint32(18824 + 520, 9)},
      {"item name without a number", badName},
  };
  // Each case starts with one state so the test can show that a failure leaves itemStates as it
  // was, downloads empty and the first slot's version empty. Offset 18824 + 520 is download1's
  // state value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListState loaded;
    loaded.itemStates[u"download3"] = ItemState::Unpacked;
    EXPECT_EQ(DecodeDownloadList(c.bytes, loaded.downloads, loaded.itemStates, loaded.bookSlots),
              E_FAIL);
    EXPECT_TRUE(loaded.downloads.empty());
    EXPECT_EQ(loaded.itemStates.size(), 1u);
    EXPECT_EQ(loaded.bookSlots[0].version, u"");
  }

  ListState partial;
  // Changing the state count at 18820 to 11 fails only after all 12 records were decoded, so
  // downloads keeps them while itemStates receives none.
  EXPECT_EQ(DecodeDownloadList(withUint32(18820, 11), partial.downloads, partial.itemStates,
                               partial.bookSlots),
            E_FAIL);
  EXPECT_EQ(partial.downloads.size(), 12u);
  EXPECT_TRUE(partial.itemStates.empty());
}

TEST(DownloadList, FailedSaveKeepsTheOldList) {
  fs::path folder = fs::temp_directory_path() / "list-save-test";
  fs::create_directories(folder);
  ListState list = SampleList();
  CDuiString missingFolder =
      winapi::WindowsPath((folder / "no such" / "config.dat").string()).c_str();
  testing::internal::CaptureStdout();
  // The open fails because the folder does not exist; the save prints "cannot open file" to stdout
  // and returns E_FAIL.
  EXPECT_EQ(SaveDownloadList(missingFolder, list.downloads, list.itemStates, list.bookSlots),
            E_FAIL);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "cannot open file\n");

  // An old list stays whole when the new one cannot be written (a full disk).
  CDuiString path = winapi::WindowsPath((folder / "config.dat").string()).c_str();
  ASSERT_EQ(SaveDownloadList(path, list.downloads, list.itemStates, list.bookSlots), S_OK);
  std::string oldBytes = Encode(list);
  list.itemStates[Item(1)] = ItemState::Opened;
  HRESULT saved;
  {
    // With a file size limit of 0, the new bytes cannot be written inside this scope.
    testsupport::FileSizeLimit fullDisk(0);
    saved = SaveDownloadList(path, list.downloads, list.itemStates, list.bookSlots);
  }
  EXPECT_EQ(saved, E_FAIL);
  std::ifstream in(folder / "config.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), oldBytes);
  // Only config.dat remains, holding the old bytes, so the failed save left no temporary beside
  // it.
  EXPECT_EQ(testsupport::FolderNames(folder.string()), std::set<std::string>{"config.dat"});
  fs::remove_all(folder);
}

// Another user of a shared program folder plants links at the list's name or
// at the name its save writes first: the save puts a file of its own at the
// list's name and writes nothing through a link.
TEST(DownloadList, SavesReplaceLinksAndNeverWriteThroughThem) {
  testsupport::TempFolder folder;
  // The save takes the Windows form of the path, while the link helper works on the posix forms of
  // the same names.
  const CDuiString path = folder.windows(u"config.dat").c_str();
  ListState list = SampleList();
  int saves = 0;
  // Every save holds another total length, so that a save that wrote nothing shows.
  EXPECT_EQ(testsupport::SaveBesideEveryLink(
                folder.posix() + "/config.dat", winapi::PosixPath(SaveTemporary(path).str()),
                [&] {
                  list.downloads[Item(1)].totalLength = ++saves;
                  return SaveDownloadList(path, list.downloads, list.itemStates, list.bookSlots) ==
                         S_OK;
                },
                [&](const std::string& bytes) { return bytes == Encode(list); }),
            "");
}

// A save that a crash cut short left its temporary, or another user planted
// a link there: the next save removes it (a link itself, never its target)
// and saves through that name, the one whose length the download check
// measured, also when it is as long as a path may be.
TEST(DownloadList, ASaveRemovesWhatLiesAtItsTemporaryAndKeepsToTheMeasuredLength) {
  testsupport::TempFolder top, elsewhere;
  // The temporary's path: the folder, a sub-folder of `room` characters and
  // config.dat.tmp, each after a backslash: 259 characters in all.
  const size_t room =
      (MAX_PATH - 1) - top.windows().size() - 1 - std::string("\\config.dat.tmp").size();
  const std::string deep = top.posix() + "/" + std::string(room, 'f');
  fs::create_directory(deep);
  const CDuiString path = winapi::WindowsPath(deep + "/config.dat").c_str();
  // Ties the sum above to the real temporary name, so every round below saves through a temporary
  // path of exactly 259 units.
  ASSERT_EQ(SaveTemporary(path).GetLength(), MAX_PATH - 1);
  const std::string temporary = deep + "/config.dat.tmp";
  ListState list = SampleList();
  // Each kind of link, then a crash's half-written list.
  for (size_t leftover = 0; leftover <= std::size(testsupport::kLinkKinds); ++leftover) {
    SCOPED_TRACE(leftover);
    std::optional<testsupport::PlantedLink> link;
    if (leftover < std::size(testsupport::kLinkKinds)) {
      link.emplace(testsupport::kLinkKinds[leftover], temporary, elsewhere.posix());
    } else {
      std::ofstream(temporary) << "half a list";
    }
    // Each round stores its index as the total length, so a save that wrote nothing would leave
    // the previous round's bytes and fail the compare.
    list.downloads[Item(1)].totalLength = static_cast<int32_t>(leftover);
    EXPECT_EQ(SaveDownloadList(path, list.downloads, list.itemStates, list.bookSlots), S_OK);
    EXPECT_EQ(testsupport::ReadWholeFile(deep + "/config.dat"), Encode(list));
    // Only config.dat remains: the save removed the link or the half-written file at the
    // temporary's name.
    EXPECT_EQ(testsupport::FolderNames(deep), std::set<std::string>{"config.dat"});
    if (link) {
      // The link's target in the other folder is unchanged, so nothing was written through the
      // link.
      EXPECT_TRUE(link->TargetUntouched());
    }
  }
}

TEST(DownloadList, ItemNumbers) {
  // The second argument is the prefix length, 8 for download and 7 for waiting. A missing number,
  // 0, 13, 100, a sign or trailing text all give 0.
  EXPECT_EQ(ItemNumber(u"download1", 8), 1);
  EXPECT_EQ(ItemNumber(u"download12", 8), 12);
  EXPECT_EQ(ItemNumber(u"waiting11", 7), 11);
  for (const char16_t* name : {u"download", u"download0", u"download13", u"downloaded3",
                               u"download1x", u"download-1", u"download100"}) {
    EXPECT_EQ(ItemNumber(name, 8), 0) << DuiLib::CDuiString(name).GetLength();
  }
}
