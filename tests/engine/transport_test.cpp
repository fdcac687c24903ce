// The engine's HTTP transport against a local file server.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <fstream>
#include <string>

#include "LocalFileServer.h"
#include "RpcTransport.h"

namespace {

using testsupport::LocalFileServer;
using testsupport::TempFolder;

const char* Refused = "http://127.0.0.1:1/nothing";  // nothing listens on port 1

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WritePatternFile(files_.path() + "/data.bin", 100000);
    ASSERT_TRUE(server_.running());
  }
  TempFolder files_{"vq-transport-"};
  LocalFileServer server_{files_.path()};
};

TEST_F(TransportTest, RepliesAreAppendedAndFailuresLeaveThemAlone) {
  std::string reply = "kept:";
  EXPECT_EQ(RpcGet(server_.Url("data.bin").c_str(), &reply, 100), CURLE_OK);
  EXPECT_EQ(reply, "kept:" + ReadWhole(files_.path() + "/data.bin"));

  reply.clear();
  EXPECT_EQ(RpcPost(Refused, "{}", &reply, 100), CURLE_COULDNT_CONNECT);
  EXPECT_EQ(RpcGet(Refused, &reply, 100), CURLE_COULDNT_CONNECT);
  EXPECT_EQ(reply, "");
  // The POST released libcurl's global state; the next request sets it up again.
  EXPECT_EQ(RpcGet(server_.Url("data.bin").c_str(), &reply, 100), CURLE_OK);
  EXPECT_EQ(reply.size(), 100000u);
}

TEST_F(TransportTest, DownloadToFileWritesTheResourceByteForByte) {
  std::string target = files_.path() + "/copy.bin";
  EXPECT_EQ(DownloadToFile(server_.Url("data.bin").c_str(), target.c_str()), 0);
  EXPECT_EQ(ReadWhole(target), ReadWhole(files_.path() + "/data.bin"));

  testing::internal::CaptureStderr();
  EXPECT_EQ(DownloadToFile(Refused, target.c_str()), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("curl_easy_perform() failed: "),
            std::string::npos);
  EXPECT_EQ(DownloadToFile(server_.Url("data.bin").c_str(), (files_.path() + "/no/dir/x").c_str()), -1);
}

TEST_F(TransportTest, UploadFileReportsTransferFailures) {
  std::string reply;
  // The file server answers uploads with an error page; the transfer itself succeeds.
  EXPECT_EQ(UploadFile(server_.Url("upload").c_str(), (files_.path() + "/data.bin").c_str(), &reply), 0);
  EXPECT_NE(reply.find("501"), std::string::npos);
  EXPECT_NE(UploadFile(Refused, (files_.path() + "/data.bin").c_str(), &reply), 0);
  EXPECT_NE(UploadFile(server_.Url("upload").c_str(), (files_.path() + "/missing").c_str(), &reply), 0);
}

}  // namespace
