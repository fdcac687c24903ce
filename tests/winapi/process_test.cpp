/*
 * Starts /bin/sh through CreateProcessW and checks what reaches it: argument words split by the
 * Windows rules with mapped drive paths turned into POSIX ones, words never read by a shell, the
 * working folder, and the errors for a missing program or an unknown handle. Debug output sent to
 * a file named by an environment variable and the text form of a message box are checked too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <windows.h>

#include "Files.h"
#include "TempFolder.h"
#include "process_object.h"

namespace {

using testsupport::ReadWholeFile;

class ProcessTest : public ::testing::Test {
 protected:
  // Starts /bin/sh with a script, waits for it, and returns what it wrote.
  bool Run(std::u16string commandLine, DWORD flags, std::u16string directory = u"") {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    // GetStartupInfoW refills the whole structure from this process, so dwFlags is overwritten
    // afterwards and only the hide-window request applies.
    GetStartupInfoW(&si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    // Returns false only when creation fails; a failed wait is recorded by EXPECT_TRUE while true
    // is still returned. An empty directory is passed as nullptr, so the child keeps this
    // process's folder.
    if (!CreateProcessW(u"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, flags,
                        nullptr, directory.empty() ? nullptr : directory.c_str(), &si, &pi))
      return false;
    auto process = winapi::LookupHandleAs<winapi::ProcessObject>(pi.hProcess);
    EXPECT_TRUE(process && process->WaitForExit());
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
  }

  testsupport::TempFolder folder_{"vq-process-"};
  const std::string dir_ = folder_.posix();
};

TEST_F(ProcessTest, ArgumentsArriveSplitAndMappedPathsInPosixForm) {
  std::string out = dir_ + "/out.txt";
  std::u16string line = u"sh -c \"printf '%s|' \\\"$0\\\" \\\"$@\\\" > " + winapi::FromUtf8(out) +
                        u"\" first \"two words\" --dir=\"Z:\\tmp\\a b\" Z:\\x\\y C:\\keep";
  ASSERT_TRUE(Run(line, CREATE_NO_WINDOW));
  // With sh -c, $0 is the first word after the script, so all five words are printed: the quotes
  // around the --dir value go, Z: paths become /tmp/a b and /x/y, and the C: path is left as
  // written.
  EXPECT_EQ(ReadWholeFile(out), "first|two words|--dir=/tmp/a b|/x/y|C:\\keep|");
}

TEST_F(ProcessTest, ArgumentsAreNeverInterpretedByAShell) {
  std::string out = dir_ + "/out.txt";
  std::u16string line = u"sh -c \"printf '%s' \\\"$0\\\" > " + winapi::FromUtf8(out) +
                        u"\" \"$(touch " + winapi::WindowsPath(dir_) + u"\\pwned);x\"";
  ASSERT_TRUE(Run(line, CREATE_NO_WINDOW));
  // The $(touch ...) word reaches sh only as the value of $0, so no command substitution runs and
  // no file is made.
  EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0);
  EXPECT_NE(ReadWholeFile(out).find("$(touch"), std::string::npos);
}

TEST_F(ProcessTest, CurrentDirectoryIsHonoured) {
  ASSERT_TRUE(Run(u"sh -c \"pwd > here.txt\"", 0, winapi::WindowsPath(dir_)));
  EXPECT_EQ(ReadWholeFile(dir_ + "/here.txt"), dir_ + "\n");
}

TEST_F(ProcessTest, MissingProgramFailsWithFileNotFound) {
  std::u16string line = u"nothing";
  STARTUPINFOW si = {};
  PROCESS_INFORMATION pi = {};
  std::u16string app = winapi::WindowsPath(dir_) + u"\\aria2c.exe";
  EXPECT_FALSE(CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProcessTest, HandlesAreValidatedOnClose) {
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x12345)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(DebugOutputTest, WritesToTheNamedFile) {
  char pattern[] = "/tmp/vq-debug-XXXXXX";
  int fd = mkstemp(pattern);
  close(fd);
  // The variable is removed right after the call so that later debug output in this process is not
  // appended to the file.
  setenv("VELQUIN_DEBUG_OUTPUT", pattern, 1);
  OutputDebugStringW(u"启动 trace\n");
  unsetenv("VELQUIN_DEBUG_OUTPUT");
  EXPECT_EQ(ReadWholeFile(pattern), "启动 trace\n");
  std::remove(pattern);
}

TEST(MessageBoxTest, TextFormAnswersOk) { EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OK), IDOK); }

}  // namespace
