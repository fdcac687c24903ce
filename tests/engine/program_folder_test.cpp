// The aria2 folders that the build assembles, and how the engine makes and
// reads the install's RPC secret.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Files.h"
#include "RpcSecret.h"
#include "TempFolder.h"
#include "winapi/errors.h"
#include "winapi/paths.h"

namespace {

using testsupport::ReadWholeFile;

namespace fs = std::filesystem;

// The build ships no RPC secret (each install makes its own), lets aria2
// listen on the loopback address only, and never lets it follow a torrent or
// a metalink or open peer-to-peer ports.
TEST(ProgramFolderTest, EachEngineFolderHasAria2ItsPortAndNoSecret) {
  const struct {
    const char* folder;
    const char* portLine;
  } builds[] = {{"plugins", "rpc-listen-port=10086\n"}, {"plugins1", "rpc-listen-port=10087\n"}};
  for (const auto& build : builds) {
    fs::path folder = fs::path(VELQUIN_DIST_DIR) / "Resources" / build.folder / "binary";
    SCOPED_TRACE(folder.string());
    EXPECT_TRUE(fs::is_symlink(folder / "aria2c.exe"));
    EXPECT_EQ(access((folder / "aria2c.exe").c_str(), X_OK), 0);
    EXPECT_TRUE(fs::exists(folder / "aria2.session"));

    std::string text = ReadWholeFile(folder / "aria2.conf");
    for (const char* line : {build.portLine, "rpc-listen-all=false\n", "follow-torrent=false\n",
                             "follow-metalink=false\n", "enable-dht=false\n", "enable-dht6=false\n",
                             "enable-peer-exchange=false\n", "bt-enable-lpd=false\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("rpc-secret"), std::string::npos);
  }
}

class RpcSecretTest : public ::testing::Test {
 protected:
  std::u16string Write(const std::string& conf) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << conf;
    return winapi::WindowsPath(path_);
  }
  std::string Secret(const std::string& conf) { return ReadRpcSecret(Write(conf)); }

  testsupport::TempFolder folder_{"vq-secret-"};
  const std::string dir_ = folder_.posix();
  const std::string path_ = dir_ + "/aria2.conf";
};

TEST_F(RpcSecretTest, ReadsTheLastSecretLineAndIgnoresComments) {
  EXPECT_EQ(Secret("rpc-listen-port=10086\nrpc-secret=abc\n"), "abc");
  EXPECT_EQ(Secret("rpc-secret = padded \r\n"), "padded");
  EXPECT_EQ(Secret("rpc-secret=first\nrpc-secret=second"), "second");
  EXPECT_EQ(Secret("# rpc-secret=commented\n"), "");
  EXPECT_EQ(Secret("rpc-secret-file=x\nrpc-listen-port=10086\n"), "");
  EXPECT_EQ(Secret(""), "");
  EXPECT_EQ(ReadRpcSecret(winapi::WindowsPath(dir_ + "/missing.conf")), "");
}

// The first start adds a random secret and keeps every other line; a file
// that has one is left as it is.
TEST_F(RpcSecretTest, FirstStartAddsAPrivateSecretOnce) {
  const struct {
    const char* conf;
    const char* kept;  // what the file starts with afterwards
  } cases[] = {
      {"rpc-listen-port=10086\nsplit=4\n", "rpc-listen-port=10086\nsplit=4\nrpc-secret="},
      {"rpc-listen-port=10086", "rpc-listen-port=10086\nrpc-secret="},
      {"", "rpc-secret="},
  };
  std::string earlier;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conf);
    std::u16string conf = Write(c.conf);
    chmod(path_.c_str(), 0644);
    std::string secret;
    ASSERT_EQ(InstallRpcSecret(conf, secret), ERROR_SUCCESS);
    EXPECT_EQ(secret.size(), 48u);
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(secret, earlier);
    earlier = secret;
    EXPECT_EQ(ReadWholeFile(path_), c.kept + secret + "\n");
    struct stat info;
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(path_ + ".new"));

    std::string again;
    ASSERT_EQ(InstallRpcSecret(conf, again), ERROR_SUCCESS);
    EXPECT_EQ(again, secret);
    EXPECT_EQ(ReadWholeFile(path_), c.kept + secret + "\n");
  }
}

// A secret that others could read or change (a file copied from a share)
// may be known to them: the next start replaces it with a new one, every
// secret line going and the other lines staying, written as the first start
// writes it. A file that is its owner's alone keeps its secret and stays as
// it is.
TEST_F(RpcSecretTest, ASecretOthersCouldReadOrWriteIsReplaced) {
  const std::string text = "rpc-listen-port=10086\nrpc-secret=earlier\nsplit=4\nrpc-secret=kept\n";
  const struct {
    mode_t before;
    bool replaced;
  } cases[] = {{0644, true}, {0640, true}, {0604, true},  {0666, true},
               {0620, true}, {0602, true}, {0600, false}, {0400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.before);
    std::u16string conf = Write(text);
    ASSERT_EQ(chmod(path_.c_str(), c.before), 0);
    struct stat before, after;
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    std::string secret;
    ASSERT_EQ(InstallRpcSecret(conf, secret), ERROR_SUCCESS);
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    if (c.replaced) {
      EXPECT_EQ(secret.size(), 48u);
      EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
      EXPECT_EQ(ReadWholeFile(path_),
                "rpc-listen-port=10086\nsplit=4\nrpc-secret=" + secret + "\n");
      EXPECT_EQ(after.st_mode & 0777, 0600u);
      // Never opened to others on the way: a new file.
      EXPECT_NE(after.st_ino, before.st_ino);
    } else {
      EXPECT_EQ(secret, "kept");
      EXPECT_EQ(ReadWholeFile(path_), text);
      EXPECT_EQ(after.st_mode & 0777, c.before);
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_FALSE(fs::exists(path_ + ".new"));
  }
}

// A read that fails gives no secret and leaves the file as it was: what was
// read is not the file, and a secret added to it would cut the rest off.
// /proc/self/mem opens as a file whose first read fails (nothing is mapped
// at its start).
TEST_F(RpcSecretTest, AReadErrorLeavesTheFileAsItWas) {
  ASSERT_EQ(symlink("/proc/self/mem", path_.c_str()), 0);
  std::string secret = "x";
  EXPECT_EQ(InstallRpcSecret(winapi::WindowsPath(path_), secret), DWORD{ERROR_READ_FAULT});
  EXPECT_EQ(secret, "");
  EXPECT_EQ(fs::read_symlink(path_), "/proc/self/mem");
  EXPECT_FALSE(fs::exists(path_ + ".new"));
}

// Without a configuration file to keep it in, no secret is made.
TEST_F(RpcSecretTest, NoSecretWithoutAConfigurationFile) {
  std::string secret = "x";
  EXPECT_EQ(InstallRpcSecret(winapi::WindowsPath(dir_ + "/missing.conf"), secret),
            DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(secret, "");
  EXPECT_FALSE(fs::exists(dir_ + "/missing.conf"));
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(InstallRpcSecret(winapi::WindowsPath(path_), secret), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(secret, "");
}

}  // namespace
