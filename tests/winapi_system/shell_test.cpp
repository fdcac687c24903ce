/*
 * Checks that ShellExecuteW starts programs with exactly the arguments and working folder asked
 * for, sends web addresses to the desktop's browser, and reports failures as shell error codes;
 * PathRemoveFileSpecW is checked by a table. Each ShellExecuteTest writes a script named "report
 * args.exe" in a folder whose name holds a space and CJK characters. The script writes its working
 * folder, then each argument on its own line, into the fifo named by VQ_REPORT, and the test reads
 * those lines back through fifo_.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "fifo_reader.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

using testsupport::TempFolder;

namespace {

using Lines = std::vector<std::string>;

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// ShellExecuteW returns a value above 32 on success and an error code of 32 or below on failure.
bool Succeeded(HINSTANCE result) { return reinterpret_cast<intptr_t>(result) > 32; }

// A program that reports its working folder and its arguments, one a line.
class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_.posix() + "/程序 dir");
    program_ = temp_.windows(u"程序 dir\\report args.exe");
    WriteScript(temp_.posix() + "/程序 dir/report args.exe",
                "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$VQ_REPORT\"\n");
    env_.Set("VQ_REPORT", fifo_.path().c_str());
  }

  TempFolder temp_;
  // Members start in declaration order, so temp_ exists before fifo_ builds its path from it.
  FifoReader fifo_{temp_.posix() + "/report.fifo"};
  ScopedEnv env_;
  std::u16string program_;
};

// Parameters are split by the Windows rules. Runs of spaces separate arguments, "" gives an empty
// one and \" is a quote. Backslashes are literal unless they come before a quote, where 2n of them
// give n, so "trail\\" gives trail\. Quoted arguments starting with - gain a ./ prefix so the
// program cannot read them as options. Z: paths, also after an =, become POSIX paths.
TEST_F(ShellExecuteTest, ProgramGetsExactlyTheIntendedArguments) {
  struct Case {
    const WCHAR* parameters;
    Lines args;
  } cases[] = {
      {u"", {}},
      {u"one  two", {"one", "two"}},
      {u"\"a b\" \"say \\\"hi\\\"\" \"\"", {"a b", "say \"hi\"", ""}},
      {u"C:\\dir\\ \"trail\\\\\"", {"C:\\dir\\", "trail\\"}},
      // Given as options, they stay options; an address in quotes never becomes one.
      {u"-v --flag=1 \"--remote-debugging-port=9\" \"-\"", {"-v", "--flag=1", "./--remote-debugging-port=9", "./-"}},
      {u"Z:\\tmp\\书.7z --dir=Z:\\tmp", {"/tmp/书.7z", "--dir=/tmp"}},
      // No shell runs: its metacharacters arrive as plain text.
      {u"; touch x | echo $(id) `id` > out & * ~ $HOME \"a;b|c\"",
       {";", "touch", "x", "|", "echo", "$(id)", "`id`", ">", "out", "&", "*", "~", "$HOME", "a;b|c"}},
  };
  for (const Case& c : cases) {
    HINSTANCE result = ShellExecuteW(nullptr, u"open", program_.c_str(), c.parameters,
                                     temp_.windows().c_str(), SW_SHOWNORMAL);
    ASSERT_TRUE(Succeeded(result));
    Lines lines = fifo_.ReadLines();
    ASSERT_FALSE(lines.empty());
    // The first line comes from pwd and must be the folder passed as the working directory.
    EXPECT_EQ(lines[0], temp_.posix());
    // Dropping the pwd line leaves just the arguments to compare.
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), c.args) << winapi::ToUtf8(c.parameters);
  }
}

TEST_F(ShellExecuteTest, AddressGoesToTheDesktopBrowser) {
  // The desktop of a fake home, whose browser is the reporting program.
  const std::string& home = temp_.posix();
  for (auto [name, value] : {std::pair{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"},
                             {"XDG_DATA_HOME", home + "/data"}, {"XDG_DATA_DIRS", home + "/share"},
                             {"XDG_CONFIG_DIRS", home + "/etc"},
                             {"XDG_CURRENT_DESKTOP", std::string("X-Generic")},
                             // the opener asks the desktop only when there is a display
                             {"DISPLAY", std::string(":99")}})
    env_.Set(name, value.c_str());
  // These are unset so that only the files in the fake home name the browser.
  for (const char* name : {"BROWSER", "DE", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                           "DESKTOP_SESSION", "DBUS_SESSION_BUS_ADDRESS"})
    env_.Set(name, nullptr);
  std::filesystem::create_directories(home + "/config");
  std::filesystem::create_directories(home + "/data/applications");
  std::ofstream(home + "/config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=reporter.desktop\n";
  std::filesystem::create_directories(home + "/bin");
  // The reporter is the same script, so its lines are pwd, --new and the address.
  std::filesystem::copy_file(home + "/程序 dir/report args.exe", home + "/bin/reporter");
  std::ofstream(home + "/data/applications/reporter.desktop")
      << "[Desktop Entry]\nType=Application\nName=Reporter\nExec=" << home
      << "/bin/reporter --new %u\n";

  // The &, ; and %22 in the address must reach the browser unchanged, as a single argument.
  const WCHAR* url = u"http://127.0.0.1:1/page?a=1&b=%222%22;x";
  ASSERT_TRUE(Succeeded(ShellExecuteW(nullptr, u"open", url, nullptr, nullptr, SW_SHOWNORMAL)));
  Lines lines = fifo_.ReadLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "--new");
  EXPECT_EQ(lines[2], "http://127.0.0.1:1/page?a=1&b=%222%22;x");
}

TEST_F(ShellExecuteTest, FailuresGiveShellErrorCodes) {
  // The HINSTANCE carries a small integer code, so the lambda turns it back into an int for
  // comparison.
  auto code = [](HINSTANCE result) { return static_cast<int>(reinterpret_cast<intptr_t>(result)); };
  EXPECT_EQ(code(ShellExecuteW(nullptr, u"open", temp_.windows(u"missing.exe").c_str(), nullptr,
                               nullptr, SW_SHOWNORMAL)),
            SE_ERR_FNF);
  EXPECT_EQ(code(ShellExecuteW(nullptr, u"open", nullptr, nullptr, nullptr, SW_SHOWNORMAL)),
            SE_ERR_FNF);
  EXPECT_EQ(code(ShellExecuteW(nullptr, u"open", program_.c_str(), nullptr,
                               temp_.windows(u"no such dir").c_str(), SW_SHOWNORMAL)),
            SE_ERR_PNF);
  // The print verb has no association for this program.
  EXPECT_EQ(code(ShellExecuteW(nullptr, u"print", program_.c_str(), nullptr, nullptr,
                               SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
  // No program by that name is found, so the call gives SE_ERR_FNF rather than opening the
  // address.
  EXPECT_EQ(code(ShellExecuteW(nullptr, u"open", u"iexplore.exe", u"\"http://x\"", nullptr,
                               SW_SHOWNORMAL)),
            SE_ERR_FNF);
}

TEST(PathRemoveFileSpecTest, Table) {
  struct Case {
    std::u16string path, result;
    BOOL changed;
  } cases[] = {
      {u"Z:\\opt\\vq\\Velquin.exe", u"Z:\\opt\\vq", TRUE},
      {u"Z:\\Velquin.exe", u"Z:\\", TRUE},
      {u"Z:\\", u"Z:\\", FALSE},
      {u"Velquin.exe", u"", TRUE},
      {u"\\file", u"\\", TRUE},
      {u"Z:\\dir\\", u"Z:\\dir", TRUE},
      {u"", u"", FALSE},
  };
  for (Case c : cases) {
    // The function writes a null inside the buffer without changing the string's size, so the
    // result is read back through c_str(), which stops at that null.
    std::u16string buffer = c.path;
    EXPECT_EQ(PathRemoveFileSpecW(buffer.data()), c.changed) << winapi::ToUtf8(c.path);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.result);
  }
  // A null path returns FALSE.
  EXPECT_FALSE(PathRemoveFileSpecW(nullptr));
}

}  // namespace
