/*
 * Checks events, threads, mutexes and COM initialisation as seen through the Windows calls. The
 * event tests cover manual and auto reset, waits across threads, and winapi::WaitForAny, which
 * waits on handles and file descriptors together. The mutex tests cover recursive ownership on one
 * thread, sharing by name, and other processes. For the last, Holder starts a separate program
 * through ChildProcess, passing it the mutex name and a command line, and reads the first line it
 * prints.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "ChildProcess.h"

namespace {

TEST(EventTest, ManualResetStaysSignalledUntilReset) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // The event is signalled, so the 100 ms limit is never used.
  EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_OBJECT_0);  // returns at once
  EXPECT_TRUE(ResetEvent(event));
  DWORD start = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
  // GetTickCount counts milliseconds, so at least 100 must pass before the timeout.
  EXPECT_GE(GetTickCount() - start, 100u);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(event));
  // A wait or SetEvent on a closed handle fails with ERROR_INVALID_HANDLE.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(event));
}

TEST(EventTest, AutoResetReleasesOneWaitAndSetFromAnotherThreadWakesIt) {
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  // The auto-reset event was created signalled. The first wait takes that signal and resets the
  // event, so the second wait finds it unsignalled.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  // The setter may run before or during the wait; either way the signal stays until the wait takes
  // it.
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
  // Handles come first in the numbering, so the one eventfd follows the single event at index 1,
  // giving WAIT_OBJECT_0 + 1.
  EXPECT_EQ(winapi::WaitForAny(&event, 1, &queue, 1, 10000), WAIT_OBJECT_0 + 1);
  poster.join();
  SetEvent(event);
  // The eventfd is never read, so it stays ready; with the event set as well, the event wins.
  EXPECT_EQ(winapi::WaitForAny(&event, 1, &queue, 1, 10000), WAIT_OBJECT_0);  // objects first
  close(queue);
  CloseHandle(event);
}

// gate[0] is the event the thread waits on. gate[1] is not a real handle but a pointer to a DWORD,
// where the thread stores its own id.
DWORD WINAPI Worker(LPVOID parameter) {
  auto* gate = static_cast<HANDLE*>(parameter);
  WaitForSingleObject(gate[0], INFINITE);
  *reinterpret_cast<DWORD*>(gate[1]) = GetCurrentThreadId();
  // 7 becomes the exit code read through GetExitCodeThread.
  return 7;
}

TEST(ThreadTest, ThreadHandleIsSignalledWhenTheRoutineReturns) {
  DWORD seenId = 0;
  HANDLE gate[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), reinterpret_cast<HANDLE>(&seenId)};
  DWORD threadId = 0;
  HANDLE thread = CreateThread(nullptr, 0, Worker, gate, 0, &threadId);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(threadId, GetCurrentThreadId());
  // The gate is unset, so the thread is still blocked and its handle stays unsignalled for 50 ms.
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  HANDLE both[2] = {gate[0], thread};
  SetEvent(gate[0]);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  // The manual-reset gate and the ended thread are both signalled, so a wait for any returns the
  // lowest index, 0.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(seenId, threadId);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(thread);
  CloseHandle(gate[0]);
  // A null routine makes CreateThread fail.
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

// A name of this test's own: test processes run side by side.
std::u16string MutexName(const char* test) {
  return winapi::FromUtf8(std::string("Velquin test ") + test + " " + std::to_string(getpid()));
}

// What a wait on the mutex gives on another thread; one that owns it
// releases it again.
DWORD WaitElsewhere(HANDLE mutex, DWORD milliseconds) {
  DWORD result = WAIT_FAILED;
  // The lambda writes result by reference, and join returns before result is read.
  std::thread([&] {
    result = WaitForSingleObject(mutex, milliseconds);
    // Releasing at once leaves the mutex as it was for the calling thread.
    if (result == WAIT_OBJECT_0) ReleaseMutex(mutex);
  }).join();
  return result;
}

TEST(MutexTest, AThreadOwnsItAsOftenAsItWaitsAndOthersWaitUntilItIsReleasedAsOften) {
  const std::u16string name = MutexName("recursive");
  for (LPCWSTR mutexName : {static_cast<LPCWSTR>(nullptr), name.c_str()}) {
    SCOPED_TRACE(mutexName ? "named" : "unnamed");
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
    // Because the mutex was created owned, this wait on the same thread raises the count to 2. It
    // then takes two releases before another thread can get it, and a third release fails.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitElsewhere(mutex, 100), WAIT_TIMEOUT);
    // A thread that does not own the mutex cannot release it.
    std::thread([mutex] {
      EXPECT_FALSE(ReleaseMutex(mutex));
      EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_OWNER});
    }).join();
    EXPECT_TRUE(ReleaseMutex(mutex));
    // One release leaves the count at 1: still owned, so the wait elsewhere still times out.
    EXPECT_EQ(WaitElsewhere(mutex, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitElsewhere(mutex, 10000), WAIT_OBJECT_0);

    // A thread that waits takes it once it is released.
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    std::atomic<DWORD> waited{WAIT_FAILED};
    // The waiter blocks until the release below; the 60000 ms limit only bounds a failure.
    std::thread waiter([&] {
      waited = WaitForSingleObject(mutex, 60000);
      ReleaseMutex(mutex);
    });
    EXPECT_TRUE(ReleaseMutex(mutex));
    waiter.join();
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(mutex));
    // After CloseHandle the handle is gone, so the release fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  }
}

TEST(MutexTest, ANameOpensTheSameMutexWhileAnyHandleToItLives) {
  const std::u16string name = MutexName("opens");
  HANDLE first = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
  // The initial owner is ignored for a mutex that exists: the first handle's
  // thread owns it through the second handle too.
  HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  EXPECT_EQ(WaitElsewhere(second, 100), WAIT_TIMEOUT);
  // One release through second brings the single ownership to zero, so the release through first
  // then fails.
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_FALSE(ReleaseMutex(first));
  EXPECT_EQ(WaitElsewhere(first, 10000), WAIT_OBJECT_0);
  // Names that would make alike file names are other mutexes.
  for (const char16_t* other : {u" a/b", u" a%2Fb", u" a_b", u"\\Local 客户端"}) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (name + other).c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS}) << winapi::ToUtf8(other);
    CloseHandle(mutex);
  }
  // Once no handle is left, the name makes a new mutex.
  CloseHandle(first);
  CloseHandle(second);
  // Both handles are closed, so this create reports ERROR_SUCCESS rather than
  // ERROR_ALREADY_EXISTS.
  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
  CloseHandle(again);
}

// Another process that holds the named mutex, started by the tests.
struct Holder {
  // ChildProcess starts the program at VQ_MUTEX_HOLDER, with the mutex name and the command line
  // as its arguments. Says returns text up to and including the newline, so whole lines such as
  // "exists\n" are compared.
  explicit Holder(const std::u16string& name, const std::string& commandLine = "")
      : process({VQ_MUTEX_HOLDER, winapi::ToUtf8(name), commandLine},
                testsupport::ChildOptions{{}, true, true}) {}
  // Its first line ("exists", or "owned" and a process id).
  std::string Says() { return process.ReadOutputUntil("\n", std::chrono::minutes(2)); }
  testsupport::ChildProcess process;
};

// The holder owns the mutex and ends in one of three ways: its owner's
// process ending releases it, and a program it started holds nothing.
TEST(MutexTest, ANamedMutexIsFreeOnceItsOwnersProcessHasEndedHoweverItEnded) {
  // Only kItIsKilledItsProgramLivesOn gives the holder a program to start, /bin/sleep 600, whose
  // id comes back after "owned "; the other endings get 0.
  enum Ending { kItsInputEnds, kItIsKilled, kItIsKilledItsProgramLivesOn };
  for (Ending ending : {kItsInputEnds, kItIsKilled, kItIsKilledItsProgramLivesOn}) {
    SCOPED_TRACE(ending);
    const std::u16string name = MutexName(("ends" + std::to_string(ending)).c_str());
    Holder holder(name, ending == kItIsKilledItsProgramLivesOn ? "/bin/sleep 600" : "");
    const std::string said = holder.Says();
    // rfind from position 0 checks that said begins with "owned ".
    ASSERT_EQ(said.rfind("owned ", 0), 0u) << said;
    // The six characters of "owned " are skipped, so "owned 4242\n" gives 4242.
    const pid_t program = std::stoi(said.substr(6));

    // The name exists already, so this create does not make the test thread the owner, and a short
    // wait times out while the holder lives.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_TIMEOUT);
    if (ending == kItsInputEnds)
      holder.process.CloseInput();
    else
      kill(holder.process.pid(), SIGKILL);
    // Wait returns only after the holder has ended, so the mutex wait that follows tests release
    // by process end, not by timing.
    holder.process.Wait();
    EXPECT_EQ(WaitForSingleObject(mutex, 60000), WAIT_OBJECT_0);
    if (program > 0) {
      // kill with signal 0 only checks that the process still exists; it is then killed so it does
      // not outlive the test.
      EXPECT_EQ(kill(program, 0), 0) << "the started program ended with its starter";
      kill(program, SIGKILL);
    }
    CloseHandle(mutex);
  }
}

TEST(MutexTest, AnotherProcessWaitsUntilTheOwnerReleasesIt) {
  const std::u16string name = MutexName("waits");
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  Holder holder(name);
  // The test thread owns the mutex, so the holder reports that it exists and blocks in its wait.
  EXPECT_EQ(holder.Says(), "exists\n");
  EXPECT_TRUE(ReleaseMutex(mutex));
  // "owned 0" means the holder took the mutex and started no program.
  EXPECT_EQ(holder.Says(), "owned 0\n");
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
  // Closing its input lets the holder return 0 without releasing, so its ending alone must free
  // the mutex.
  holder.process.CloseInput();
  EXPECT_EQ(holder.process.Wait(), 0);
  EXPECT_EQ(WaitForSingleObject(mutex, 60000), WAIT_OBJECT_0);
  CloseHandle(mutex);
}

TEST(ComTest, PerThreadCountWithSFalseOnRepeat) {
  // The count is kept per thread. A first call gives S_OK, a repeat in the same mode gives
  // S_FALSE, and another mode gives RPC_E_CHANGED_MODE, which needs no CoUninitialize. Two
  // CoUninitialize calls match the two successes, after which a new mode is accepted.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
  std::thread other([] {
    // This thread has its own state, so a different mode is accepted here.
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
