#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "TempFolder.h"

using testsupport::TempFolder;

namespace {

// Process ids of the snapshot's entries named exactly `name`.
std::vector<DWORD> FindByName(const std::u16string& name) {
  std::vector<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (name == entry.szExeFile) found.push_back(entry.th32ProcessID);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  CloseHandle(snapshot);
  return found;
}

// Starts /bin/sleep through a link with the given name, as the engine starts
// aria2c.exe.
PROCESS_INFORMATION StartUnderName(const TempFolder& temp, const std::u16string& name) {
  std::filesystem::create_symlink("/bin/sleep", temp.posix() + "/" + winapi::ToUtf8(name));
  std::u16string program = temp.windows(name);
  std::u16string commandLine = u"\"" + program + u"\" 30";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  EXPECT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &startup, &info));
  return info;
}

TEST(ToolhelpTest, SnapshotFindsChildByExactNameAndTerminatesIt) {
  TempFolder temp;
  // Unique per test process, and short enough that the kernel keeps it whole.
  std::u16string name = u"vq" + winapi::FromUtf8(std::to_string(getpid())) + u".exe";
  std::u16string upper = name;
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
  PROCESS_INFORMATION child = StartUnderName(temp, name);

  std::vector<DWORD> found = FindByName(name);
  ASSERT_EQ(found, std::vector<DWORD>{child.dwProcessId});
  EXPECT_TRUE(FindByName(upper).empty());
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), WAIT_TIMEOUT);

  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, found[0]);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(TerminateProcess(process, 0));
  EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(TerminateProcess(process, 0));  // already ended
  CloseHandle(process);
  EXPECT_TRUE(FindByName(name).empty());
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}

TEST(ToolhelpTest, LongNamesAreNotCutAtTheKernelsLimit) {
  TempFolder temp;
  std::u16string name = u"vq-long-process-name-" + winapi::FromUtf8(std::to_string(getpid())) + u".exe";
  PROCESS_INFORMATION child = StartUnderName(temp, name);
  EXPECT_EQ(FindByName(name), std::vector<DWORD>{child.dwProcessId});
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, child.dwProcessId);
  EXPECT_TRUE(TerminateProcess(process, 0));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
  CloseHandle(process);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}

// /proc answers a read of a process that has just ended with an error; such
// a process is left out and the snapshot goes on. The children here end all
// the time, and share this process's name, which is long enough that its
// command line is read too.
TEST(ToolhelpTest, ProcessesEndingWhileASnapshotIsTakenAreLeftOut) {
  struct Churn {
    std::atomic<bool> stop{false};
    std::thread thread{[this] {
      while (!stop) {
        pid_t child = fork();
        if (child == 0) _exit(0);
        if (child > 0) waitpid(child, nullptr, 0);
      }
    }};
    ~Churn() {
      stop = true;
      thread.join();
    }
  } churn;
  int missed = 0;
  for (int i = 0; i < 2000; ++i) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) break;
    bool self = false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
      self = self || entry.th32ProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    if (!self) ++missed;
  }
  EXPECT_EQ(missed, 0);
}

TEST(ToolhelpTest, BadArgumentsFail) {
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0x7FFFFFF0), nullptr);
  EXPECT_FALSE(TerminateProcess(nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {};
  entry.dwSize = 4;  // a caller that forgot to set it
  EXPECT_FALSE(Process32FirstW(snapshot, &entry));
  EXPECT_FALSE(Process32FirstW(nullptr, &entry));
  CloseHandle(snapshot);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

}  // namespace
