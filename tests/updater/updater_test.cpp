#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

#include <windows.h>

#include "DownLoad.h"
#include "ExtractPackage.h"
#include "FileHelpers.h"
#include "PlantedLink.h"
#include "SaveWholeFile.h"
#include "UpdateCommandLine.h"
#include "UpdaterServices.h"

using DuiLib::CDuiString;

namespace {

TEST(UpdateCommandLineTest, SplitsAtTheFirstPackageEnding) {
  struct Case {
    const WCHAR* text;
    bool splits;
    const WCHAR* url;
    const WCHAR* folder;
  } cases[] = {
      {u"http://h/c/v.7z Z:\\opt\\vq", true, u"http://h/c/v.7z", u"Z:\\opt\\vq"},
      {u"http://h/v.7z Z:\\a  b\\程序 ", true, u"http://h/v.7z", u"Z:\\a  b\\程序 "},
      {u"http://h/v.7z Z:\\x.7z y", true, u"http://h/v.7z", u"Z:\\x.7z y"},
      {u"http://h/v.7z ", true, u"http://h/v.7z", u""},
      {u"http://h/v.7z", false, u"", u""},
      {u"http://h/v.7Z Z:\\vq", false, u"", u""},
      {u"", false, u"", u""},
  };
  for (const Case& c : cases) {
    CDuiString url, folder;
    EXPECT_EQ(SplitUpdateCommandLine(c.text, url, folder), c.splits) << winapi::ToUtf8(c.text);
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(folder, c.folder);
  }
}

TEST(UpdaterServicesTest, JsonValueReadsStringsAndNumbersOfTheTopLevel) {
  const CDuiString reply =
      u"  {\"Version\":\"1.0.1\",\"size\":12.7,\"updates\":\"修正\",\"flag\":true,"
      u"\"nested\":{\"path\":\"x\"},\"version\":\"2\"} trailing";
  struct Case {
    const WCHAR* text;
    const WCHAR* key;
    const WCHAR* value;
  } cases[] = {
      {reply, u"version", u"1.0.1"},  // letter case ignored, the first of the name
      {reply, u"size", u"12"},
      {reply, u"updates", u"修正"},
      {reply, u"flag", u""},
      {reply, u"path", u""},  // only the top level
      {u"null", u"version", u""},
      {u"[]", u"version", u""},
      {u"{}", u"version", u""},
      {u"<html>404</html>", u"version", u""},
      {u"", u"version", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(updater::GetJsonValue(c.text, c.key), c.value) << winapi::ToUtf8(c.text);
}

// In code page 936 these characters have "\" as their second byte; written
// raw or as "\u" escapes they must neither cut their own value short nor
// hide the members after them.
TEST(UpdaterServicesTest, JsonValueKeepsTheReplyWhenACharacterHasABackslashByte) {
  struct Case {
    std::u16string written;  // the character as the reply carries it
    std::u16string value;    // what the caller gets
  } cases[] = {
      {u"錦", u"錦"},      {u"誠", u"誠"},      {u"運", u"運"},      {u"謀", u"謀"},
      {u"禱", u"禱"},      {u"\\u9326", u"錦"}, {u"\\u8AA0", u"誠"}, {u"\\u79B1", u"禱"},
      {u"\\u4fee", u"修"}, {u"王", u"王"},      {u"😀", u"?"},        {u"\\u0e01", u"?"},
  };
  for (const Case& c : cases) {
    const std::u16string reply = u"{\"version\":\"1.0." + c.written + u"\",\"updates\":\"" +
                                 c.written + u"\\\\n\\\"x\",\"size\":42,\"path\":\"http://h/" +
                                 c.written + u".7z\"}";
    SCOPED_TRACE(winapi::ToUtf8(c.written));
    EXPECT_EQ(updater::GetJsonValue(reply, u"version"), u"1.0." + c.value);
    EXPECT_EQ(updater::GetJsonValue(reply, u"updates"), c.value + u"\\n\"x");
    EXPECT_EQ(updater::GetJsonValue(reply, u"size"), u"42");
    EXPECT_EQ(updater::GetJsonValue(reply, u"path"), u"http://h/" + c.value + u".7z");
  }
}

std::string ReadFile(const CDuiString& path) {
  std::ifstream file(winapi::PosixPath(path.str()), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(DownloadIdRecordTest, OneBlockOf260BytesInTheOwnFolder) {
  const CDuiString file = GetExeDir(0) + u"config.dat";
  DeleteFileW(file);
  CDownLoad window;
  EXPECT_EQ(window.LoadDownloadId(), E_FAIL);
  EXPECT_EQ(window.gid, "error");

  EXPECT_EQ(window.SaveDownloadId(), S_OK);
  EXPECT_EQ(ReadFile(file), std::string("error") + std::string(255, '\0'));

  window.gid = "2089b05ecca3d829";
  window.SaveDownloadId();
  CDownLoad next;
  EXPECT_EQ(next.LoadDownloadId(), S_OK);
  EXPECT_EQ(next.gid, "2089b05ecca3d829");

  // A block without its terminator is read no further than the block.
  std::ofstream(winapi::PosixPath(file.str()), std::ios::binary) << std::string(300, 'a');
  next.LoadDownloadId();
  EXPECT_EQ(next.gid, std::string(260, 'a'));
  DeleteFileW(file);
}

// Another user of a shared program folder plants links at the updater's
// records or at the names their saves write first: each save puts a file of
// its own at the record's name and writes nothing through a link.
TEST(UpdaterRecordsTest, SavesReplaceLinksAndNeverWriteThroughThem) {
  auto posix = [](const CDuiString& path) { return winapi::PosixPath(path.str()); };
  CDownLoad window;
  int saves = 0;  // every save writes another id or version
  const CDuiString idFile = GetExeDir(0) + u"config.dat";
  EXPECT_EQ(testsupport::SaveBesideEveryLink(
                posix(idFile), posix(SaveTemporary(idFile)),
                [&] {
                  window.gid = "2089b05ecca3d8" + std::to_string(++saves);
                  return window.SaveDownloadId() == S_OK;
                },
                [&](const std::string& bytes) {
                  return bytes == window.gid + std::string(260 - window.gid.size(), '\0');
                }),
            "");

  const CDuiString versionFile = GetExeDir(0) + kClientVersionFile;
  EXPECT_EQ(testsupport::SaveBesideEveryLink(
                posix(versionFile), posix(SaveTemporary(versionFile)),
                [&] {
                  swprintf_s(window.versionRecord.version, 20, u"1.0.%d", ++saves);
                  return window.WriteClientVersion();
                },
                [&](const std::string& bytes) {
                  return bytes == std::string(reinterpret_cast<const char*>(&window.versionRecord),
                                              sizeof window.versionRecord);
                }),
            "");
  DeleteFileW(idFile);
  DeleteFileW(versionFile);
}

}  // namespace

namespace {

// A 7z package in the own folder's KJ_DowndLoads, as the engine leaves it.
class ExtractPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vq-extract-XXXXXX";
    temp_ = mkdtemp(pattern);
    downloads_ = winapi::PosixPath((GetExeDir(0) + u"KJ_DowndLoads").str());
    // ctest runs the cases of this fixture side by side in one program folder.
    name_ = "velquin-test-" + std::to_string(getpid()) + ".7z";
    archive_ = downloads_ + "/" + name_;
    std::string source = temp_ + "/source";
    std::system(("mkdir -p '" + downloads_ + "' '" + source + "/Resources'").c_str());
    std::ofstream(source + "/version.txt") << "Velquin 1.0.1\n";
    std::ofstream(source + "/Resources/new.txt") << "new\n";
    MakePackage();
  }

  void MakePackage() {
    std::remove(archive_.c_str());
    std::string pack = "cd '" + temp_ + "/source' && 7z a -bd -y '" + archive_ + "' . >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);
  }

  void TearDown() override {
    std::system(("rm -rf '" + temp_ + "'").c_str());
    std::remove(archive_.c_str());
  }

  // Runs the worker here and returns what it reported.
  bool Extract(const CDuiString& clientFolder, const std::string& enginePath) {
    int reports = 0;
    bool installed = false;
    ExtractPackage(clientFolder, enginePath, [&](bool outcome) {
      ++reports;
      installed = outcome;
    });
    EXPECT_EQ(reports, 1);
    return installed;
  }

  std::string temp_, downloads_, name_, archive_;
};

TEST_F(ExtractPackageTest, MissingClientFolderIsCreatedLevelByLevel) {
  // Korean lies outside code page 936: the folder is made under its own name.
  for (const char* below : {"/新  客户端/程序", "/a/b\\", "/客户端 한글 Velquin/程序"}) {
    std::string posixFolder = temp_ + below;
    CDuiString folder = winapi::WindowsPath(posixFolder);
    ASSERT_TRUE(Extract(folder, "/KJ_DowndLoads/some/where/" + name_));
    if (posixFolder.back() == '\\') posixFolder.pop_back();
    EXPECT_EQ(ReadFile(winapi::WindowsPath(posixFolder + "/version.txt")), "Velquin 1.0.1\n");
    EXPECT_EQ(ReadFile(winapi::WindowsPath(posixFolder + "/Resources/new.txt")), "new\n");
    EXPECT_FALSE(std::ifstream(archive_).good());  // the archive is deleted
    MakePackage();
  }
  std::set<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(temp_))
    made.insert(entry.path().filename().string());
  EXPECT_EQ(made, (std::set<std::string>{"a", "source", "客户端 한글 Velquin", "新  客户端"}));
}

TEST_F(ExtractPackageTest, FailedUnpackReportsFailureAndLeavesTheFolderAlone) {
  std::string posixFolder = temp_ + "/client";
  std::system(("mkdir -p '" + posixFolder + "'").c_str());
  std::ofstream(posixFolder + "/version.txt") << "Velquin 1.0.0\n";
  // An engine path without "/" names no archive of the download folder.
  EXPECT_FALSE(Extract(winapi::WindowsPath(posixFolder), name_ + "-elsewhere"));
  // A package with an entry that escapes the folder installs nothing at all.
  std::ofstream(temp_ + "/escape.txt") << "out\n";
  std::string addEscape = "cd '" + temp_ + "/source' && 7z a -bd -y -spf '" + archive_ +
                          "' ../escape.txt >/dev/null";
  ASSERT_EQ(std::system(addEscape.c_str()), 0);
  std::remove((temp_ + "/escape.txt").c_str());
  EXPECT_FALSE(Extract(winapi::WindowsPath(posixFolder), "/x/" + name_));
  EXPECT_EQ(ReadFile(winapi::WindowsPath(posixFolder + "/version.txt")), "Velquin 1.0.0\n");
  EXPECT_FALSE(std::ifstream(posixFolder + "/Resources/new.txt").good());
  EXPECT_FALSE(std::ifstream(temp_ + "/escape.txt").good());
  EXPECT_FALSE(std::ifstream(archive_).good());  // deleted all the same
}

// The client folder comes from the command line: a verbatim form that
// Windows refuses fails the update like any folder that cannot be used, and
// nothing is installed where a relative or POSIX reading of it would lead.
TEST_F(ExtractPackageTest, AVerbatimFolderWindowsRefusesInstallsNothing) {
  std::string posixFolder = temp_ + "/client";
  std::filesystem::create_directories(temp_ + "/step");
  std::filesystem::create_directories(posixFolder);
  std::ofstream(posixFolder + "/version.txt") << "Velquin 1.0.0\n";
  const std::string before = std::filesystem::current_path();
  std::filesystem::current_path(temp_);
  const std::u16string verbatim = u"\\\\?\\";
  for (const std::u16string& folder :
       {verbatim + winapi::FromUtf8(posixFolder), verbatim + u"client",
        verbatim + winapi::WindowsPath(temp_) + u"\\step\\..\\client"}) {
    SCOPED_TRACE(winapi::ToUtf8(folder));
    EXPECT_FALSE(Extract(folder.c_str(), "/x/" + name_));
    EXPECT_EQ(ReadFile(winapi::WindowsPath(posixFolder + "/version.txt")), "Velquin 1.0.0\n");
    EXPECT_FALSE(std::filesystem::exists(posixFolder + "/Resources"));
    EXPECT_FALSE(std::ifstream(archive_).good());  // deleted all the same
    MakePackage();
  }
  std::filesystem::current_path(before);
}

// aria2 keeps "\" in a saved name: a package saved as "..\..\victim" in
// the download folder must not make the file two levels up the archive.
TEST_F(ExtractPackageTest, APackageNameThatIsNoPlainNameTouchesNothing) {
  std::string posixFolder = temp_ + "/client";
  std::system(("mkdir -p '" + posixFolder + "'").c_str());
  std::ofstream(posixFolder + "/version.txt") << "Velquin 1.0.0\n";
  std::string victimName = "victim-" + std::to_string(getpid()) + ".7z";
  std::string victim = downloads_ + "/../../" + victimName;
  std::rename(archive_.c_str(), victim.c_str());  // a real package, where the path leads
  for (const std::string& saved : {"..\\..\\" + victimName, std::string(".."), "Z:" + victimName}) {
    SCOPED_TRACE(saved);
    EXPECT_FALSE(Extract(winapi::WindowsPath(posixFolder), "/x/KJ_DowndLoads/" + saved));
    EXPECT_TRUE(std::ifstream(victim).good());
    EXPECT_EQ(ReadFile(winapi::WindowsPath(posixFolder + "/version.txt")), "Velquin 1.0.0\n");
  }
  std::remove(victim.c_str());
}

}  // namespace
