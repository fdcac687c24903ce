#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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
