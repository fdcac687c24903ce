#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <windows.h>

namespace {

TEST(EventTest, ManualResetStaysSignalledUntilReset) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_OBJECT_0);  // returns at once
  EXPECT_TRUE(ResetEvent(event));
  DWORD start = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
  EXPECT_GE(GetTickCount() - start, 100u);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(event));
}

TEST(EventTest, AutoResetReleasesOneWaitAndSetFromAnotherThreadWakesIt) {
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  std::thread setter([event] { SetEvent(event); });
  EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(event);
}

TEST(EventTest, WaitAlsoWakesOnAnExtraDescriptor) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  int queue = eventfd(0, EFD_CLOEXEC);
  std::thread poster([queue] {
    uint64_t one = 1;
    (void)!write(queue, &one, sizeof one);
  });
  EXPECT_EQ(winapi::WaitForAny(&event, 1, &queue, 1, 10000), WAIT_OBJECT_0 + 1);
  poster.join();
  SetEvent(event);
  EXPECT_EQ(winapi::WaitForAny(&event, 1, &queue, 1, 10000), WAIT_OBJECT_0);  // objects first
  close(queue);
  CloseHandle(event);
}

DWORD WINAPI Worker(LPVOID parameter) {
  auto* gate = static_cast<HANDLE*>(parameter);
  WaitForSingleObject(gate[0], INFINITE);
  *reinterpret_cast<DWORD*>(gate[1]) = GetCurrentThreadId();
  return 7;
}

TEST(ThreadTest, ThreadHandleIsSignalledWhenTheRoutineReturns) {
  DWORD seenId = 0;
  HANDLE gate[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), reinterpret_cast<HANDLE>(&seenId)};
  DWORD threadId = 0;
  HANDLE thread = CreateThread(nullptr, 0, Worker, gate, 0, &threadId);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(threadId, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  HANDLE both[2] = {gate[0], thread};
  SetEvent(gate[0]);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(seenId, threadId);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(thread);
  CloseHandle(gate[0]);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(ComTest, PerThreadCountWithSFalseOnRepeat) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
  std::thread other([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
  });
  other.join();
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  CoUninitialize();
}

}  // namespace
