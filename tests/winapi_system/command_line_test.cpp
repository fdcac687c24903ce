/*
 * Checks the command line a started program sees, through a reporter program that writes
 * GetCommandLineW and ArgumentsText to a named pipe. SetUp copies the reporter into a folder whose
 * name has blanks and Chinese and points VQ_REPORT at the pipe; each start is followed by Read,
 * which waits for the reporter to close the pipe. Programs are started through ShellExecuteW,
 * CreateProcessW, or posix_spawn with plain argument words, and a text handed over in an
 * environment variable is taken only when it yields the same words.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "fifo_reader.h"

using testsupport::TempFolder;

extern char** environ;

namespace {

struct Report {
  std::string commandLine;
  std::string argumentsText;
};

// The reporting program, copied to a folder whose name holds blanks and Chinese.
class ProgramCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_.posix() + "/程序  dir");
    posixProgram_ = temp_.posix() + "/程序  dir/reporter.exe";
    std::filesystem::copy_file(VQ_COMMAND_LINE_REPORTER, posixProgram_);
    program_ = temp_.windows(u"程序  dir\\reporter.exe");
    env_.Set("VQ_REPORT", fifo_.path().c_str());
  }

  Report Read() {
    std::vector<std::string> lines = fifo_.ReadLines();
    // Resizing to two gives empty strings when the reporter wrote fewer lines or the read timed
    // out, so the two indexes below stay in range.
    lines.resize(2);
    return {lines[0], lines[1]};
  }

  // Started the way a program outside this layer starts one: argument words.
  Report StartWithWords(const std::vector<std::string>& words) {
    std::vector<std::string> args = {posixProgram_};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    // environ is passed so the child gets VQ_REPORT and any handed text set through env_.
    EXPECT_EQ(posix_spawn(&pid, posixProgram_.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // The report is read before waitpid, because the child blocks opening the pipe until this end
    // is opened, and waiting first would never return.
    Report report = Read();
    waitpid(pid, nullptr, 0);
    return report;
  }

  std::string Quoted() const { return "\"" + winapi::ToUtf8(program_) + "\""; }

  TempFolder temp_;
  FifoReader fifo_{temp_.posix() + "/report.fifo"};
  ScopedEnv env_;
  std::string posixProgram_;
  std::u16string program_;
};

// Texts whose words a starter changes (mapped paths become POSIX ones, blanks
// collapse, quotes go) and that still arrive exactly as written.
const char16_t* const kExactTexts[] = {
    u"http://127.0.0.1:18080/client/velquin-1.0.1.7z Z:\\tmp\\a  b\\程序 ",
    u"x.7z Z:\\opt\\vq",
    u"\"quoted  arg\" -v \"-q\" trail\\\\ \"\"",
    u"Z:\\tmp\\书.7z --dir=Z:\\tmp\t tab",
};

TEST_F(ProgramCommandLineTest, ShellExecuteHandsTheExactTextOver) {
  // A text handed to this test's own process must not leak into its children.
  env_.Set("VELQUIN_COMMAND_LINE", "\"Z:\\old.exe\" stale words");
  for (const char16_t* parameters : kExactTexts) {
    // ShellExecuteW reports success with a value above 32.
    ASSERT_GT(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", program_.c_str(),
                                                       parameters, nullptr, SW_SHOWNORMAL)),
              32);
    Report report = Read();
    // The program's path comes quoted, then one blank, then the parameters exactly as given.
    EXPECT_EQ(report.commandLine, Quoted() + " " + winapi::ToUtf8(parameters));
    EXPECT_EQ(report.argumentsText, winapi::ToUtf8(parameters));
  }
  // With no parameters the command line is only the quoted path, and the arguments text is empty.
  ShellExecuteW(nullptr, u"open", program_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  Report bare = Read();
  EXPECT_EQ(bare.commandLine, Quoted());
  EXPECT_EQ(bare.argumentsText, "");
}

TEST_F(ProgramCommandLineTest, CreateProcessHandsTheExactTextOver) {
  for (const char16_t* arguments : kExactTexts) {
    // Two blanks follow the quoted path: the command line arrives verbatim, and ArgumentsText
    // skips both.
    std::u16string commandLine = u"\"" + program_ + u"\"  " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &info));
    Report report = Read();
    EXPECT_EQ(report.commandLine, winapi::ToUtf8(commandLine));
    EXPECT_EQ(report.argumentsText, winapi::ToUtf8(arguments));
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
}

TEST_F(ProgramCommandLineTest, OtherStartersGiveWordsJoinedByTheWindowsRules) {
  Report report = StartWithWords({"url.7z", "/tmp/a  b", "say \"hi\"", "", "trail\\"});
  // A word with blanks is quoted, its inner quotes get a backslash, the empty word becomes "", and
  // a trailing backslash in an unquoted word stays single.
  EXPECT_EQ(report.argumentsText, "url.7z \"/tmp/a  b\" \"say \\\"hi\\\"\" \"\" trail\\");
  EXPECT_EQ(report.commandLine, Quoted() + " " + report.argumentsText);
}

TEST_F(ProgramCommandLineTest, HandedTextIsTakenOnlyWhenItGivesTheProgramsWords) {
  struct Case {
    const char* handed;
    std::vector<std::string> words;
    const char* expected;
  } cases[] = {
      // Words that do not come from the text: the words win.
      {"\"Z:\\p.exe\" url.7z Z:\\evil", {"url.7z", "/tmp/good"}, "url.7z /tmp/good"},
      {"\"Z:\\p.exe\" url.7z Z:\\tmp\\a  b", {"url.7z", "/tmp/a"}, "url.7z /tmp/a"},
      {"", {"one"}, "one"},
      // Words that do: the text, blanks and all.
      {"\"Z:\\p.exe\" url.7z Z:\\tmp\\a  b ", {"url.7z", "/tmp/a", "b"}, "url.7z Z:\\tmp\\a  b "},
      {"\"Z:\\p.exe\" \"-q\"", {"./-q"}, "\"-q\""},
  };
  // In the first cases the handed text splits into words that differ from those received (Z:\evil
  // against /tmp/good, or one word too many), so the words are joined; in the last two the words
  // agree and the text is kept, blanks included.
  for (const Case& c : cases) {
    env_.Set("VELQUIN_COMMAND_LINE", c.handed);
    EXPECT_EQ(StartWithWords(c.words).argumentsText, c.expected) << c.handed;
  }
}

TEST(ArgumentsTextTest, SkipsTheProgramNameAndTheBlanksAfterIt) {
  struct Case {
    std::u16string commandLine, arguments;
  } cases[] = {
      {u"\"Z:\\a b\\k.exe\"   x  y ", u"x  y "},
      {u"k.exe\tx", u"x"},
      {u"  k.exe", u""},
      {u"\"Z:\\k.exe\"x y", u"x y"},
      {u"", u""},
  };
  // A quoted program name ends at its closing quote, so "x y" follows it even with no blank
  // between them.
  for (const Case& c : cases)
    EXPECT_EQ(std::u16string(winapi::ArgumentsText(c.commandLine)), c.arguments);
}

}  // namespace
