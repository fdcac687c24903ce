#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "TempFolder.h"
#include "UnpackBook.h"
#include "UnpackWorker.h"
#include "winapi/paths.h"

namespace fs = std::filesystem;
using DuiLib::CDuiString;

namespace {

// A thread starter of a machine out of threads.
HANDLE NoThread(LPTHREAD_START_ROUTINE, LPVOID) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

std::vector<CDuiString> TakeLine(UnpackWorker& worker) {
  std::vector<CDuiString> line;
  while (std::optional<CDuiString> item = worker.TakeWaiting()) line.push_back(*item);
  return line;
}

}  // namespace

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
    // A folder of this test's own: suites of other runs may share /tmp.
    program = fs::path(scratch.posix()) / "课件 程序";
    fs::create_directories(program / "KJ_DowndLoads");
    fs::create_directories(program / "page");
    std::ofstream(program / "page" / "index.html") << "<html>book</html>";
    archive = program / "KJ_DowndLoads" / "by03.7z";
    Pack7z(archive);
  }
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

  // The job that unpacks item download3 from the download at downloadPath.
  std::unique_ptr<UnpackJob> Job(const std::string& downloadPath = "/x/KJ_DowndLoads/by03.7z") {
    auto job = std::make_unique<UnpackJob>();
    std::u16string folder = winapi::WindowsPath(program.string()) + u"\\";
    EXPECT_TRUE(MakeUnpackJob(folder.c_str(), u"download3", downloadPath, *job));
    return job;
  }

  // Runs an unpack of item download3 on its own thread and waits for its
  // end; the job as the thread left it.
  UnpackJob Unpack(const std::string& downloadPath = "/x/KJ_DowndLoads/by03.7z") {
    std::unique_ptr<UnpackJob> job = Job(downloadPath);
    job->result = -1;
    UnpackWorker worker;
    EXPECT_TRUE(worker.Start(std::move(job)));
    job = worker.Finish();
    return job ? *job : UnpackJob{};
  }

  testsupport::TempFolder scratch{"vq 解压 "};
  fs::path program, archive;
};

// The thread never deletes the package: its starter does, once the book's
// new state is recorded.
TEST_F(UnpackThread, UnpacksIntoTheBooksFolderAndKeepsTheArchive) {
  UnpackJob job = Unpack();
  EXPECT_TRUE(job.unpacked);
  EXPECT_EQ(job.result, 0);
  EXPECT_TRUE(fs::exists(program / "MyCaChe" / "book3" / "index.html"));
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_TRUE(g_unpackIdle);
}

TEST_F(UnpackThread, AFailedUnpackLeavesNoBookFolder) {
  std::fstream(archive, std::ios::in | std::ios::out | std::ios::binary).seekp(40)
      << "damaged bytes";
  fs::create_directories(program / "MyCaChe" / "book3" / "old");
  UnpackJob job = Unpack();
  EXPECT_TRUE(job.unpacked);
  EXPECT_NE(job.result, 0);
  EXPECT_FALSE(fs::exists(program / "MyCaChe" / "book3"));
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_TRUE(g_unpackIdle);
}

// A thread that finds another unpack at work does nothing, and its job is
// not handed over as an outcome: recorded, it would count as unpacked and
// its package would go. Its item waits first in line, its package kept.
TEST_F(UnpackThread, ABusyUnpackLeavesTheJobAloneAndItsItemWaitsFirst) {
  g_unpackIdle = false;  // another unpack is working
  UnpackWorker worker;
  worker.Wait(u"download5");
  ASSERT_TRUE(worker.Start(Job()));
  EXPECT_FALSE(worker.Finish());
  EXPECT_FALSE(worker.Busy());
  EXPECT_FALSE(fs::exists(program / "MyCaChe" / "book3"));
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_FALSE(g_unpackIdle);  // the working unpack's flag is left alone
  g_unpackIdle = true;
  EXPECT_EQ(TakeLine(worker), (std::vector<CDuiString>{u"download3", u"download5"}));
}

// Without a thread the unpack does not start, and its item is not lost: it
// waits first in line, with its package, to be tried again.
TEST_F(UnpackThread, AnUnpackWithoutAThreadWaitsFirstWithItsPackage) {
  UnpackWorker worker(NoThread);
  worker.Wait(u"download5");
  worker.Wait(u"download3");
  EXPECT_FALSE(worker.Start(Job()));
  EXPECT_FALSE(worker.Busy());
  EXPECT_FALSE(worker.Finish());
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(program / "MyCaChe" / "book3"));
  EXPECT_TRUE(g_unpackIdle);
  EXPECT_EQ(TakeLine(worker), (std::vector<CDuiString>{u"download3", u"download5"}));
}

// aria2 keeps "\" in a saved name, so a package address can make the saved
// name lead out of the download folder: such a package is not unpacked (nor
// deleted: the job names no archive), and the unpack fails.
TEST_F(UnpackThread, APackageNameThatIsNoPlainNameFails) {
  fs::path victim = program.parent_path() / "victim.7z";
  fs::rename(archive, victim);  // a real package, where the name leads
  for (const char* name : {"..\\..\\", "..\\", "sub\\", "Z:", "*"}) {
    SCOPED_TRACE(name);
    UnpackJob job = Unpack("/x/KJ_DowndLoads/" + (name + victim.filename().string()));
    EXPECT_TRUE(job.archivePath.IsEmpty());
    EXPECT_TRUE(job.unpacked);
    EXPECT_NE(job.result, 0);
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_FALSE(fs::exists(program / "MyCaChe" / "book3"));
    EXPECT_TRUE(g_unpackIdle);
  }
  UnpackJob job;
  ASSERT_TRUE(MakeUnpackJob(u"Z:\\p\\", u"download3", "/x/KJ_DowndLoads/..", job));
  EXPECT_TRUE(job.archivePath.IsEmpty());
}

// The worker hands a job over once, after its thread has ended, and keeps the
// line of waiting items: each item once, never the one at work, a retried
// one first.
TEST_F(UnpackThread, TheWorkerHandsTheJobOverOnceAndKeepsTheLine) {
  UnpackWorker worker;
  EXPECT_FALSE(worker.Finish());
  ASSERT_TRUE(worker.Start(Job()));
  EXPECT_TRUE(worker.Busy());
  EXPECT_FALSE(worker.Start(Job()));  // one unpack at a time
  for (const char16_t* item : {u"download3", u"download5", u"download7", u"download5"}) {
    worker.Wait(item);
  }
  worker.WaitFirst(u"download9");

  std::unique_ptr<UnpackJob> job = worker.Finish();
  ASSERT_TRUE(job);
  EXPECT_FALSE(worker.Busy());
  EXPECT_FALSE(worker.Finish());
  EXPECT_TRUE(job->unpacked);
  EXPECT_EQ(job->result, 0);
  EXPECT_TRUE(fs::exists(program / "MyCaChe" / "book3" / "index.html"));
  EXPECT_TRUE(g_unpackIdle);

  worker.Wait(u"download3");  // no longer at work
  EXPECT_EQ(TakeLine(worker), (std::vector<CDuiString>{u"download9", u"download5", u"download7",
                                                       u"download3"}));
}

// A worker that goes while its unpack runs waits for the thread, which
// works on the worker's job to its end.
TEST_F(UnpackThread, AWorkerThatGoesWaitsForItsUnpack) {
  {
    UnpackWorker worker;
    ASSERT_TRUE(worker.Start(Job()));
  }
  EXPECT_TRUE(g_unpackIdle);
  EXPECT_TRUE(fs::exists(program / "MyCaChe" / "book3" / "index.html"));
  EXPECT_TRUE(fs::exists(archive));
}
