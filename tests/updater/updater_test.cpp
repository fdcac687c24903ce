#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <windows.h>

#include "DownLoad.h"
#include "FileHelpers.h"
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

}  // namespace
