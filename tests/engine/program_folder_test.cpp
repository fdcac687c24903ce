// The aria2 folders that the build assembles, and how the engine reads the
// RPC secret from them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Files.h"
#include "RpcSecret.h"
#include "TempFolder.h"

namespace {

using testsupport::ReadWholeFile;

namespace fs = std::filesystem;

TEST(ProgramFolderTest, EachEngineFolderHasAria2ItsPortAndAPrivateSecret) {
  const struct {
    const char* folder;
    const char* portLine;
  } builds[] = {{"plugins", "rpc-listen-port=10086\n"}, {"plugins1", "rpc-listen-port=10087\n"}};
  std::string secrets[2];
  for (int i = 0; i < 2; ++i) {
    fs::path folder = fs::path(VELQUIN_DIST_DIR) / "Resources" / builds[i].folder / "binary";
    SCOPED_TRACE(folder.string());
    EXPECT_TRUE(fs::is_symlink(folder / "aria2c.exe"));
    EXPECT_EQ(access((folder / "aria2c.exe").c_str(), X_OK), 0);
    EXPECT_TRUE(fs::exists(folder / "aria2.session"));

    fs::path conf = folder / "aria2.conf";
    EXPECT_EQ(fs::status(conf).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::string text = ReadWholeFile(conf);
    EXPECT_NE(text.find(builds[i].portLine), std::string::npos);
    EXPECT_NE(text.find("rpc-listen-all=false\n"), std::string::npos);
    secrets[i] = ReadRpcSecret(conf.string());
    EXPECT_GE(secrets[i].size(), 32u);
  }
  EXPECT_NE(secrets[0], secrets[1]);
}

class RpcSecretTest : public ::testing::Test {
 protected:
  std::string Secret(const std::string& conf) {
    std::string path = dir_ + "/aria2.conf";
    std::ofstream(path) << conf;
    return ReadRpcSecret(path);
  }

  testsupport::TempFolder folder_{"vq-secret-"};
  const std::string dir_ = folder_.posix();
};

TEST_F(RpcSecretTest, ReadsTheLastSecretLineAndIgnoresComments) {
  EXPECT_EQ(Secret("rpc-listen-port=10086\nrpc-secret=abc\n"), "abc");
  EXPECT_EQ(Secret("rpc-secret = padded \r\n"), "padded");
  EXPECT_EQ(Secret("rpc-secret=first\nrpc-secret=second"), "second");
  EXPECT_EQ(Secret("# rpc-secret=commented\n"), "");
  EXPECT_EQ(Secret("rpc-secret-file=x\nrpc-listen-port=10086\n"), "");
  EXPECT_EQ(Secret(""), "");
  EXPECT_EQ(ReadRpcSecret(dir_ + "/missing.conf"), "");
}

}  // namespace
