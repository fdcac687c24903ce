#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ClientVersion.h"
#include "Files.h"
#include "NoticeRecord.h"
#include "PlantedLink.h"
#include "SaveWholeFile.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "TestHttpServer.h"
#include "UserRecord.h"
#include "WriteFailures.h"

using testsupport::TempFolder;

namespace {

using testsupport::FileSizeLimit;
using testsupport::FolderNames;
using testsupport::ReadOnlyFolder;
using testsupport::ReadWholeFile;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Utf16Bytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::u16string Field(const WCHAR* field) { return std::u16string(field); }

// Every test gets its own data-protection key under a temporary home.
class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override { env_.Set("XDG_CONFIG_HOME", (temp_.posix() + "/config").c_str()); }

  std::u16string Path(const std::u16string& name) const { return temp_.windows(name); }
  std::string PosixPath(const std::string& name) const { return temp_.posix() + "/" + name; }

  TempFolder temp_;
  ScopedEnv env_;
};

UserRecord Teacher(const std::u16string& password) {
  return MakeUserRecord(u"王 老师", password, u"true", u"false", u"1.0.0", u"1002",
                        u"http://h/s.png", u"光明小学");
}

TEST_F(RecordFiles, DefaultUserRecord) {
  UserRecord record = MakeDefaultUserRecord();
  EXPECT_EQ(Field(record.userName), u"");
  EXPECT_EQ(Field(record.savePass), u"false");
  EXPECT_EQ(Field(record.directUse), u"false");
  EXPECT_EQ(Field(record.version), u"1.0.0");
}

TEST_F(RecordFiles, UserRecordIsStoredWithTheProtectedPassword) {
  const std::u16string password = u"secret+&密码";
  ASSERT_TRUE(WriteUserRecord(Path(u"userCfg.dat").c_str(), Teacher(password)));

  std::string file = ReadWholeFile(PosixPath("userCfg.dat"));
  ASSERT_EQ(file.size(), 4160u);
  EXPECT_EQ(file.find(Utf16Bytes(u"secret")), std::string::npos);
  EXPECT_EQ(file.find("secret"), std::string::npos);
  EXPECT_EQ(file.find(Utf16Bytes(u"密码")), std::string::npos);
  EXPECT_EQ(file.substr(0, 12), Utf16Bytes(u"王 老师") + std::string(4, '\0'));
  EXPECT_EQ(file.substr(1040, 10), Utf16Bytes(u"true") + std::string(2, '\0'));

  UserRecord read = MakeDefaultUserRecord();
  ASSERT_TRUE(ReadUserRecord(Path(u"userCfg.dat").c_str(), read));
  UserRecord expected = Teacher(password);
  EXPECT_EQ(std::memcmp(&read, &expected, sizeof(read)), 0);
}

TEST_F(RecordFiles, APlainPasswordWrittenEarlierIsStillRead) {
  UserRecord plain = Teacher(u"plain-pass");
  WriteBytes(PosixPath("userCfg.dat"), std::string(reinterpret_cast<char*>(&plain), sizeof(plain)));
  UserRecord read = MakeDefaultUserRecord();
  ASSERT_TRUE(ReadUserRecord(Path(u"userCfg.dat").c_str(), read));
  EXPECT_EQ(Field(read.password), u"plain-pass");
  EXPECT_EQ(Field(read.schoolName), u"光明小学");
}

// The protected form written before the compact one: U+FFFF, the block's
// length in bytes, the protected UTF-16 characters.
TEST_F(RecordFiles, AUtf16ProtectedPasswordWrittenEarlierIsStillRead) {
  const std::u16string password = u"old-secret密码";
  DATA_BLOB plain = {static_cast<DWORD>(password.size() * 2),
                     reinterpret_cast<BYTE*>(const_cast<char16_t*>(password.data()))};
  DATA_BLOB sealed = {};
  ASSERT_TRUE(CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, 0, &sealed));
  UserRecord earlier = Teacher(u"");
  earlier.password[0] = 0xFFFF;
  earlier.password[1] = static_cast<WCHAR>(sealed.cbData);
  std::memcpy(&earlier.password[2], sealed.pbData, sealed.cbData);
  LocalFree(sealed.pbData);
  WriteBytes(PosixPath("userCfg.dat"), std::string(reinterpret_cast<char*>(&earlier), sizeof(earlier)));
  UserRecord read = MakeDefaultUserRecord();
  ASSERT_TRUE(ReadUserRecord(Path(u"userCfg.dat").c_str(), read));
  EXPECT_EQ(Field(read.password), password);
  EXPECT_EQ(Field(read.schoolName), u"光明小学");
}

TEST_F(RecordFiles, AProtectedPasswordOfAnotherKeyOrChangedReadsAsEmpty) {
  ASSERT_TRUE(WriteUserRecord(Path(u"userCfg.dat").c_str(), Teacher(u"secret")));
  std::string file = ReadWholeFile(PosixPath("userCfg.dat"));
  file[520 + 30] ^= 0x55;  // inside the protected block
  WriteBytes(PosixPath("changed.dat"), file);
  UserRecord read = Teacher(u"before");
  ASSERT_TRUE(ReadUserRecord(Path(u"changed.dat").c_str(), read));
  EXPECT_EQ(Field(read.password), u"");
  EXPECT_EQ(Field(read.userName), u"王 老师");

  // Another user's key.
  env_.Set("XDG_CONFIG_HOME", (temp_.posix() + "/other").c_str());
  UserRecord other = MakeDefaultUserRecord();
  ASSERT_TRUE(ReadUserRecord(Path(u"userCfg.dat").c_str(), other));
  EXPECT_EQ(Field(other.password), u"");
}

// Every password the sign-in can send (a text of code page 936) comes back
// whole up to the field's 259 characters, whatever its characters. Others
// fit as UTF-16 while the protected block does (236 characters) and are
// not kept beyond.
TEST_F(RecordFiles, EveryCodePagePasswordOfTheFieldsLengthRoundTrips) {
  // Both ends of the code page's codes: 0x01, 0x80, 0x8140 and 0xFE4F, the
  // last one it assigns.
  std::u16string ends = winapi::Widen(std::string("\x01\x80\x81\x40\xFE\x4F", 6), 936);
  ASSERT_EQ(ends.size(), 4u);
  std::u16string mixed;
  while (mixed.size() < 259) mixed += u"a书" + ends + u"€ 齄";
  std::u16string emoji;  // two units each, no code in code page 936
  while (emoji.size() < 236) emoji += u"\U0001F600";
  const struct {
    const char* what;
    std::u16string password;
    bool kept;
  } cases[] = {
      {"one character", u"p", true},
      {"259 ASCII", std::u16string(259, u'p'), true},
      {"259 Chinese", std::u16string(259, u'书'), true},
      {"259 of the highest code", std::u16string(259, ends.back()), true},
      {"259 mixed", mixed.substr(0, 259), true},
      {"236 units without a code", emoji, true},
      {"237 units without a code", u"p" + emoji, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteUserRecord(Path(u"userCfg.dat").c_str(), Teacher(c.password)));
    ASSERT_EQ(ReadWholeFile(PosixPath("userCfg.dat")).size(), 4160u);
    UserRecord read = MakeDefaultUserRecord();
    ASSERT_TRUE(ReadUserRecord(Path(u"userCfg.dat").c_str(), read));
    EXPECT_EQ(Field(read.password), c.kept ? c.password : u"") << c.what;
    EXPECT_EQ(Field(read.schoolName), u"光明小学") << c.what;
  }
}

TEST_F(RecordFiles, ShortAndMissingUserFiles) {
  UserRecord full = Teacher(u"secret");
  ASSERT_TRUE(WriteUserRecord(Path(u"userCfg.dat").c_str(), full));
  std::string file = ReadWholeFile(PosixPath("userCfg.dat"));

  struct Case {
    size_t length;
    std::u16string userName, password, savePass;
  } cases[] = {
      {0, u"keep", u"keep-pass", u"keep"},
      {100, u"王 老师", u"keep-pass", u"keep"},
      {520, u"王 老师", u"keep-pass", u"keep"},
      {540, u"王 老师", u"", u"keep"},  // a cut protected block is no password
      {1040, u"王 老师", u"secret", u"keep"},
      {1042, u"王 老师", u"secret", u"teep"},  // one unit of "true" over "keep"
  };
  for (const Case& c : cases) {
    WriteBytes(PosixPath("short.dat"), file.substr(0, c.length));
    UserRecord read = MakeUserRecord(u"keep", u"keep-pass", u"keep", u"keep", u"keep", u"keep",
                                     u"keep", u"keep");
    ASSERT_TRUE(ReadUserRecord(Path(u"short.dat").c_str(), read)) << c.length;
    EXPECT_EQ(Field(read.userName), c.userName) << c.length;
    EXPECT_EQ(Field(read.password), c.password) << c.length;
    EXPECT_EQ(Field(read.savePass), c.savePass) << c.length;
    EXPECT_EQ(Field(read.schoolName), u"keep") << c.length;
  }

  // Fields without a NUL in the file still end inside their width.
  WriteBytes(PosixPath("noterm.dat"), std::string(4160, 'A'));
  UserRecord read = MakeDefaultUserRecord();
  ASSERT_TRUE(ReadUserRecord(Path(u"noterm.dat").c_str(), read));
  EXPECT_EQ(Field(read.userName).size(), 259u);
  EXPECT_EQ(Field(read.schoolName).size(), 259u);

  UserRecord untouched = Teacher(u"x");
  EXPECT_FALSE(ReadUserRecord(Path(u"missing.dat").c_str(), untouched));
  EXPECT_EQ(Field(untouched.password), u"x");
  EXPECT_FALSE(WriteUserRecord(Path(u"no-folder\\userCfg.dat").c_str(), untouched));
  // A disk that takes nothing: the write fails although the file opened, and
  // the old record stays.
  const std::set<std::string> names = FolderNames(temp_.posix());
  bool written;
  {
    FileSizeLimit fullDisk(0);
    written = WriteUserRecord(Path(u"userCfg.dat").c_str(), untouched);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadWholeFile(PosixPath("userCfg.dat")), file);
  EXPECT_EQ(FolderNames(temp_.posix()), names);
}

// The notice of the signed-in user, from a server and through its file.
class NoticeFiles : public RecordFiles {
 protected:
  void SetUp() override {
    RecordFiles::SetUp();
    std::memset(&g_currentNotice, 0, sizeof(g_currentNotice));
    std::memset(&g_storedNotice, 0, sizeof(g_storedNotice));
    for (int i = 0; i < 30; ++i) g_currentNotice.reserved[i] = static_cast<WCHAR>(0x4100 + i);
  }

  void Fetch(const std::string& reply) {
    TestHttpServer server([&reply](const RecordedRequest&) {
      return CannedReply{TestHttpServer::Response(200, reply)};
    });
    FetchNotice(u"1001", ServerEndpoint(server.Url(""), "127.0.0.1"));
  }
};

TEST_F(NoticeFiles, FetchFillsTitleIdContentAndMarksUnread) {
  swprintf_s(g_currentNotice.readFlag, 2, u"1");
  Fetch("{\"title\":\"开学通知\",\"id\":\"20260901\",\"content\":\"新课件\"}");
  EXPECT_EQ(Field(g_currentNotice.title), u"开学通知");
  EXPECT_EQ(Field(g_currentNotice.id), u"20260901");
  EXPECT_EQ(Field(g_currentNotice.content), u"新课件");
  EXPECT_EQ(Field(g_currentNotice.readFlag), u"0");
  EXPECT_EQ(g_currentNotice.reserved[29], 0x4100 + 29);

  // "null" anywhere means no notice: nothing changes.
  swprintf_s(g_currentNotice.readFlag, 2, u"1");
  Fetch("{\"title\":\"annulled\",\"id\":\"9\",\"content\":\"x\"}");
  EXPECT_EQ(Field(g_currentNotice.title), u"开学通知");
  EXPECT_EQ(Field(g_currentNotice.readFlag), u"1");

  // An HTML error page counts as an empty reply.
  Fetch("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\"><p>500</p>");
  EXPECT_EQ(Field(g_currentNotice.title), u"");
  EXPECT_EQ(Field(g_currentNotice.content), u"");
  EXPECT_EQ(Field(g_currentNotice.readFlag), u"0");
}

TEST_F(NoticeFiles, OverlongNoticeFieldsAreCut) {
  std::string title(40, 'T'), content(5000, 'c');
  Fetch("{\"title\":\"" + title + "\",\"id\":\"" + title + "\",\"content\":\"" + content + "\"}");
  EXPECT_EQ(Field(g_currentNotice.title), std::u16string(19, u'T'));
  EXPECT_EQ(Field(g_currentNotice.id), std::u16string(19, u'T'));
  EXPECT_EQ(Field(g_currentNotice.content), std::u16string(1023, u'c'));
  EXPECT_EQ(Field(g_currentNotice.readFlag), u"0");
  EXPECT_EQ(g_currentNotice.reserved[0], 0x4100);
}

TEST_F(NoticeFiles, TheFileHoldsTheWholeRecordWithItsReservedBytes) {
  Fetch("{\"title\":\"t\",\"id\":\"3\",\"content\":\"c\"}");
  ASSERT_TRUE(WriteNoticeFile(Path(u"teacher_msg.dat")));
  std::string file = ReadWholeFile(PosixPath("teacher_msg.dat"));
  ASSERT_EQ(file.size(), 2192u);
  EXPECT_EQ(file.substr(40, 4), Utf16Bytes(u"3") + std::string(2, '\0'));
  EXPECT_EQ(file.substr(2128, 2), Utf16Bytes(u"0"));
  EXPECT_EQ(file.substr(2132, 60),
            std::string(reinterpret_cast<const char*>(g_currentNotice.reserved), 60));

  ASSERT_TRUE(ReadNoticeFile(Path(u"teacher_msg.dat")));
  EXPECT_EQ(std::memcmp(&g_storedNotice, &g_currentNotice, sizeof(NoticeRecord)), 0);

  EXPECT_FALSE(ReadNoticeFile(Path(u"missing_msg.dat")));
  EXPECT_FALSE(WriteNoticeFile(Path(u"no-folder\\teacher_msg.dat")));
  // A disk that takes nothing: the old notice stays.
  g_currentNotice.readFlag[0] = u'1';
  bool written;
  {
    FileSizeLimit fullDisk(0);
    written = WriteNoticeFile(Path(u"teacher_msg.dat"));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadWholeFile(PosixPath("teacher_msg.dat")), file);
  EXPECT_EQ(FolderNames(temp_.posix()).count("teacher_msg.dat.tmp"), 0u);
}

// Another user of a shared program folder plants links at the record files'
// names, or at the names their saves write first: each save puts a file of
// its own at the record's name and writes nothing through a link.
TEST_F(NoticeFiles, SavesReplaceLinksAndNeverWriteThroughThem) {
  int saves = 0;
  // Every save writes another school name, or another notice id, so that a
  // save that wrote nothing shows.
  auto school = [&saves] { return u"学校 " + winapi::FromUtf8(std::to_string(saves)); };
  const std::string user = PosixPath("userCfg.dat");
  // The first protection makes its key beside the records, a name of its own.
  ASSERT_TRUE(WriteUserRecord(Path(u"userCfg.dat").c_str(), Teacher(u"secret")));
  EXPECT_EQ(testsupport::SaveBesideEveryLink(
                user, winapi::PosixPath(SaveTemporary(Path(u"userCfg.dat").c_str()).str()),
                [&] {
                  ++saves;
                  UserRecord record = Teacher(u"secret");
                  SetUserField(record.schoolName, school().c_str());
                  return WriteUserRecord(Path(u"userCfg.dat").c_str(), record);
                },
                [&](const std::string& bytes) {
                  return bytes.size() == 4160 && bytes.substr(3640, 2 * school().size() + 2) ==
                                                     Utf16Bytes(school()) + std::string(2, '\0');
                }),
            "");

  const std::string notice = PosixPath("teacher_msg.dat");
  EXPECT_EQ(testsupport::SaveBesideEveryLink(
                notice, winapi::PosixPath(SaveTemporary(Path(u"teacher_msg.dat").c_str()).str()),
                [&] {
                  swprintf_s(g_currentNotice.id, 20, u"%d", ++saves);
                  return WriteNoticeFile(Path(u"teacher_msg.dat"));
                },
                [](const std::string& bytes) {
                  return bytes == std::string(reinterpret_cast<const char*>(&g_currentNotice),
                                              sizeof(g_currentNotice));
                }),
            "");
}

// Every account of the computer may read the program folder: the records
// that hold a teacher's own data (name, school, remembered password,
// notices) are the teacher's alone from their first byte on, also where an
// earlier save left one readable to all. Other records keep the
// permissions a new file gets.
TEST_F(NoticeFiles, TheTeachersRecordsAreTheirsAlone) {
  const mode_t umaskBefore = umask(022);
  const struct {
    const char* name;
    std::function<bool()> save;
    mode_t mode;
  } records[] = {
      {"userCfg.dat", [&] { return WriteUserRecord(Path(u"userCfg.dat").c_str(), Teacher(u"pw")); },
       0600},
      {"teacher_msg.dat", [&] { return WriteNoticeFile(Path(u"teacher_msg.dat")); }, 0600},
      {"config.dat",
       [&] { return SaveWholeFile(Path(u"config.dat"), "list", 4) == FileSave::kSaved; }, 0644},
  };
  for (const auto& record : records) {
    SCOPED_TRACE(record.name);
    const std::string path = PosixPath(record.name);
    for (bool earlier : {false, true}) {
      if (earlier) {
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
      }
      ASSERT_TRUE(record.save());
      struct stat info;
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, record.mode) << (earlier ? "saved again" : "new");
    }
  }
  umask(umaskBefore);
}

// A program folder that takes no new name (its files still writable): the
// saves fail, the records keep their old content and no other name is left.
TEST_F(NoticeFiles, InAReadOnlyFolderSavesFailAndKeepTheOldRecords) {
  ASSERT_TRUE(WriteUserRecord(Path(u"userCfg.dat").c_str(), Teacher(u"old")));
  ASSERT_TRUE(WriteNoticeFile(Path(u"teacher_msg.dat")));
  const std::string oldUser = ReadWholeFile(PosixPath("userCfg.dat"));
  const std::string oldNotice = ReadWholeFile(PosixPath("teacher_msg.dat"));
  const std::set<std::string> names = FolderNames(temp_.posix());

  swprintf_s(g_currentNotice.id, 20, u"%s", u"new");
  {
    ReadOnlyFolder readOnly(temp_.posix());
    ASSERT_TRUE(readOnly.made());
    EXPECT_FALSE(WriteUserRecord(Path(u"userCfg.dat").c_str(), Teacher(u"new")));
    EXPECT_FALSE(WriteNoticeFile(Path(u"teacher_msg.dat")));
  }
  EXPECT_EQ(ReadWholeFile(PosixPath("userCfg.dat")), oldUser);
  EXPECT_EQ(ReadWholeFile(PosixPath("teacher_msg.dat")), oldNotice);
  EXPECT_EQ(FolderNames(temp_.posix()), names);
}

TEST_F(NoticeFiles, AShortOrUnterminatedFileStaysWithinItsFields) {
  WriteBytes(PosixPath("short_msg.dat"), std::string(50, 'A'));
  ASSERT_TRUE(ReadNoticeFile(Path(u"short_msg.dat")));
  EXPECT_EQ(Field(g_storedNotice.title).size(), 19u);
  EXPECT_EQ(Field(g_storedNotice.id).size(), 5u);  // 5 units read, zeros after them

  WriteBytes(PosixPath("full_msg.dat"), std::string(2192, 'B'));
  ASSERT_TRUE(ReadNoticeFile(Path(u"full_msg.dat")));
  EXPECT_EQ(Field(g_storedNotice.content).size(), 1023u);
  EXPECT_EQ(Field(g_storedNotice.readFlag).size(), 1u);
}

TEST_F(RecordFiles, ClientVersionIsReadFromTheWorkingFolder) {
  WCHAR previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(temp_.windows().c_str()));

  g_clientVersion = MakeDefaultClientVersion();
  EXPECT_FALSE(ReadClientVersion());
  EXPECT_EQ(Field(g_clientVersion.version), u"1.0.0");

  ClientVersionRecord stored = {};
  swprintf_s(stored.path, 255, u"http://h/client/velquin-1.0.1.7z");
  swprintf_s(stored.version, 20, u"1.0.1");
  swprintf_s(stored.size, 20, u"1234");
  swprintf_s(stored.updates, 20, u"修正");
  WriteBytes(PosixPath("clientVer.dat"),
             std::string(reinterpret_cast<const char*>(&stored), sizeof(stored)));
  EXPECT_TRUE(ReadClientVersion());
  EXPECT_EQ(std::memcmp(&g_clientVersion, &stored, sizeof(stored)), 0);

  // A short file fills only what it holds; unterminated fields end inside.
  g_clientVersion = MakeDefaultClientVersion();
  WriteBytes(PosixPath("clientVer.dat"), std::string(520, 'C'));
  EXPECT_TRUE(ReadClientVersion());
  EXPECT_EQ(Field(g_clientVersion.path).size(), 254u);
  EXPECT_EQ(Field(g_clientVersion.version), u"\u4343\u4343\u4343\u4343\u4343");
  EXPECT_EQ(Field(g_clientVersion.size), u"");

  SetCurrentDirectoryW(previous);
  g_clientVersion = MakeDefaultClientVersion();
}

TEST(ClientVersionRecord, DefaultLayout) {
  ClientVersionRecord record = MakeDefaultClientVersion();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
  const unsigned char version[] = {0x31, 0, 0x2E, 0, 0x30, 0, 0x2E, 0, 0x30, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes + 510, version, sizeof(version)), 0);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[550] | bytes[551] | bytes[590] | bytes[591], 0);
}

}  // namespace
