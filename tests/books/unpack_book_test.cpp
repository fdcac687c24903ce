#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UnpackBook.h"
#include "winapi/paths.h"

namespace fs = std::filesystem;
using DuiLib::CDuiString;

TEST(UnpackJobPaths, FromTheItemAndTheDownloadsFileName) {
  UnpackJob job;
  ASSERT_TRUE(
      MakeUnpackJob(u"Z:\\程序 目录\\", u"download10", "/程序 目录/KJ_DowndLoads/by10.7z", job));
  EXPECT_EQ(job.archivePath, u"Z:\\程序 目录\\KJ_DowndLoads\\by10.7z");
  EXPECT_EQ(job.destination, u"Z:\\程序 目录\\MyCaChe\\book10");
  ASSERT_TRUE(MakeUnpackJob(u"Z:\\p\\", u"download2", "by02.7z", job));
  EXPECT_EQ(job.archivePath, u"Z:\\p\\KJ_DowndLoads\\by02.7z");
  EXPECT_FALSE(MakeUnpackJob(u"Z:\\p\\", u"download", "by02.7z", job));
  EXPECT_FALSE(MakeUnpackJob(u"Z:\\p\\", u"downloadx", "by02.7z", job));
  EXPECT_FALSE(MakeUnpackJob(CDuiString(u"Z:\\") + std::u16string(250, u'a').c_str() + u"\\",
                             u"download1", "by01.7z", job));
}

class UnpackThread : public ::testing::Test {
 protected:
  void SetUp() override {
    program = fs::temp_directory_path() / ("课件 " + std::to_string(getpid()));
    fs::create_directories(program / "KJ_DowndLoads");
    fs::create_directories(program / "page");
    std::ofstream(program / "page" / "index.html") << "<html>book</html>";
    archive = program / "KJ_DowndLoads" / "by03.7z";
    Pack7z(archive);
  }
  void TearDown() override { fs::remove_all(program); }

  void Pack7z(const fs::path& target) {
    pid_t child = fork();
    if (child == 0) {
      if (chdir((program / "page").c_str()) == 0 && freopen("/dev/null", "w", stdout)) {
        execlp("7z", "7z", "a", target.c_str(), "index.html", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // Runs an unpack of item download3 on its own thread; true when it
  // reached its hand-over, with the result in result.
  bool Unpack(int& result, const std::string& downloadPath = "/x/KJ_DowndLoads/by03.7z") {
    auto* job = new UnpackJob;
    std::u16string folder = winapi::WindowsPath(program.string()) + u"\\";
    EXPECT_TRUE(MakeUnpackJob(folder.c_str(), u"download3", downloadPath, *job));
    bool handedOver = false;
    job->finished = [&](const UnpackJob& done) {
      handedOver = true;
      result = done.result;
      EXPECT_EQ(done.item, u"download3");
      if (fs::exists(program / "KJ_DowndLoads" / "by03.7z")) {
        EXPECT_TRUE(fs::exists(archive));  // deleted only after the hand-over
      }
    };
    HANDLE thread = CreateThread(nullptr, 0, UnpackBookThread, job, 0, nullptr);
    EXPECT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return handedOver;
  }

  fs::path program, archive;
};

TEST_F(UnpackThread, UnpacksIntoTheBooksFolderThenDeletesTheArchive) {
  int result = -1;
  ASSERT_TRUE(Unpack(result));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::exists(program / "MyCaChe" / "book3" / "index.html"));
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_TRUE(g_unpackIdle);
}

TEST_F(UnpackThread, AFailedUnpackLeavesNoBookFolder) {
  std::fstream(archive, std::ios::in | std::ios::out | std::ios::binary).seekp(40)
      << "damaged bytes";
  fs::create_directories(program / "MyCaChe" / "book3" / "old");
  int result = 0;
  ASSERT_TRUE(Unpack(result));
  EXPECT_NE(result, 0);
  EXPECT_FALSE(fs::exists(program / "MyCaChe" / "book3"));
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_TRUE(g_unpackIdle);
}

TEST_F(UnpackThread, MissingArchiveOrABusyUnpackDropTheRequest) {
  int result = 0;
  g_unpackIdle = false;  // another unpack is working
  EXPECT_FALSE(Unpack(result));
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_FALSE(g_unpackIdle);  // the working unpack's flag is left alone
  g_unpackIdle = true;

  fs::remove(archive);
  EXPECT_FALSE(Unpack(result));
  EXPECT_FALSE(fs::exists(program / "MyCaChe" / "book3"));
  EXPECT_TRUE(g_unpackIdle);
}

// aria2 keeps "\" in a saved name, so a package address can make the saved
// name lead out of the download folder: such a package is neither unpacked
// nor deleted, and the unpack fails.
TEST_F(UnpackThread, APackageNameThatIsNoPlainNameFailsAndDeletesNothing) {
  fs::path victim = program.parent_path() / ("victim " + std::to_string(getpid()) + ".7z");
  fs::rename(archive, victim);  // a real package, where the name leads
  for (const char* name : {"..\\..\\", "..\\", "sub\\", "Z:", "*"}) {
    SCOPED_TRACE(name);
    UnpackJob job;
    std::string saved = name + victim.filename().string();
    ASSERT_TRUE(MakeUnpackJob(u"Z:\\p\\", u"download3", "/x/KJ_DowndLoads/" + saved, job));
    EXPECT_TRUE(job.archivePath.IsEmpty());
    int result = 0;
    ASSERT_TRUE(Unpack(result, "/x/KJ_DowndLoads/" + saved));
    EXPECT_NE(result, 0);
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_FALSE(fs::exists(program / "MyCaChe" / "book3"));
    EXPECT_TRUE(g_unpackIdle);
  }
  UnpackJob job;
  ASSERT_TRUE(MakeUnpackJob(u"Z:\\p\\", u"download3", "/x/KJ_DowndLoads/..", job));
  EXPECT_TRUE(job.archivePath.IsEmpty());
  fs::remove(victim);
}
