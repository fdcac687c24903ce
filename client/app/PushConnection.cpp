#include "PushConnection.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "JsonText.h"

HANDLE g_pushRunEvent = nullptr;
SOCKET g_pushSocket = INVALID_SOCKET;
bool g_pushConnected = false;
char g_pushLoginBlock[kPushLoginBlockSize] = {};

namespace {

constexpr DWORD kRunCheckMs = 100;
constexpr DWORD kRetryPauseMs = 200;
constexpr int kConnectAttempts = 5;
// How long a stop waits for the thread to end. Only a connect that began
// just as the stop shut the socket down can outlast it.
constexpr DWORD kStopWaitMs = 1000;
constexpr DWORD kStopPollMs = 5;
constexpr UINT kRelayLogout = WM_APP + 1;
constexpr UINT kNoMessage = WM_APP + 2;
const WCHAR kRelayClassName[] = u"VelquinPushRelay";

// What one push thread works with. The thread and the stop share it, so the
// SocketClient that started the thread may be deleted at any moment; its
// events are closed with it, once neither uses them.
struct PushRun {
  PushRun()
      : runEvent(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
        stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        endedEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~PushRun() {
    CloseHandle(runEvent);
    CloseHandle(stopEvent);
    CloseHandle(endedEvent);
  }
  PushRun(const PushRun&) = delete;
  PushRun& operator=(const PushRun&) = delete;

  HANDLE runEvent;    // signalled while the connection may run
  HANDLE stopEvent;   // set by the stop: cuts the thread's pauses short
  HANDLE endedEvent;  // set by the thread as it ends
  // A message-only window of the UI thread that passes the thread's reports
  // on to the owner. The stop destroys it, and since it lives on the UI
  // thread, a report the thread sends just as the stop begins finds it gone
  // instead of reaching the main window after the stop.
  HWND relay = nullptr;
  std::u16string userId;
  std::u16string userName;
  std::string host;
  int port = 0;
  bool stopped = false;  // guarded by g_pushLock
};

// Guards the globals and PushRun::stopped between the thread and the UI
// thread's Start and stop. Never held across a send of a window message.
std::mutex g_pushLock;
std::shared_ptr<PushRun> g_pushRun;  // the current run, none once stopped

LRESULT CALLBACK RelayProc(HWND relay, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrW(relay, GWLP_USERDATA));
  switch (message) {
    case WM_PUSH_CONNECT_FAILED:
    case WM_PUSH_GAVE_UP:
      return SendMessageW(owner, message, 0, 0);
    case kRelayLogout: {
      HWND signIn = FindWindowW(nullptr, u"pSignIn");
      if (signIn) SendMessageW(signIn, WM_CLOSE, 0, 0);
      // Closing the sign-in window may have stopped the connection.
      if (!IsWindow(relay)) return 0;
      return SendMessageW(owner, WM_FORCED_LOGOUT, 0, 0);
    }
    default:
      return DefWindowProcW(relay, message, wParam, lParam);
  }
}

HWND CreateRelay(HWND owner) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = RelayProc;
  windowClass.lpszClassName = kRelayClassName;
  RegisterClassExW(&windowClass);  // fails harmlessly once registered
  HWND relay = CreateWindowExW(0, kRelayClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
  if (relay) SetWindowLongPtrW(relay, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return relay;
}

// Waits until the thread has ended, handling the messages other threads send
// to this one meanwhile (the push thread's last report among them).
void WaitForThreadEnd(const PushRun& run) {
  for (DWORD waited = 0; waited < kStopWaitMs; waited += kStopPollMs) {
    if (WaitForSingleObject(run.endedEvent, kStopPollMs) == WAIT_OBJECT_0) return;
    MSG msg;
    PeekMessageW(&msg, nullptr, kNoMessage, kNoMessage, PM_NOREMOVE);
  }
}

// The stop sequence: the run event stops being signalled, a blocked connect
// or receive returns, the thread reports nothing more and ends. The socket is
// only shut down here; its thread closes it, so the socket number is never
// released while the thread may still pass it to recv.
void StopCurrentRun() {
  std::shared_ptr<PushRun> run;
  {
    std::lock_guard<std::mutex> lock(g_pushLock);
    if (g_pushRunEvent) {
      ResetEvent(g_pushRunEvent);
      g_pushRunEvent = nullptr;
    }
    if (g_pushSocket != INVALID_SOCKET) {
      shutdown(g_pushSocket, SD_BOTH);
      g_pushSocket = INVALID_SOCKET;
    }
    g_pushConnected = false;
    if (g_pushRun) {
      g_pushRun->stopped = true;
      run = std::move(g_pushRun);
    }
  }
  if (!run) return;
  if (run->relay) DestroyWindow(run->relay);
  SetEvent(run->stopEvent);
  WaitForThreadEnd(*run);
}

std::string ToThreadAnsi(const std::u16string& text) {
  int size = WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(size) - 1);
  return narrow;
}

// The login text with its NUL, zero-filled to the block's size. Values are
// inserted as they are; a text too long for the block is cut at its end.
void WriteLoginBlock(char (&block)[kPushLoginBlockSize], const PushRun& run) {
  std::memset(block, 0, sizeof block);
  std::snprintf(block, sizeof block, "{\"command\":\"login\",\"msg\":{\"userId\":\"%s\",\"name\":\"%s\"}}_$$\n",
                ToThreadAnsi(run.userId).c_str(), ToThreadAnsi(run.userName).c_str());
}

// True for a JSON object whose first member named "command" (any case) is
// the string "logout". The service writes in the ANSI code page; the text is
// parsed as Unicode so that a character with a "\" second byte elsewhere in
// the message is not taken for an escape.
bool IsLogoutCommand(const char* text) {
  JsonTree json = ParseJsonText(winapi::Widen(text, CP_THREAD_ACP));
  const cJSON* command =
      cJSON_IsObject(json.get()) ? cJSON_GetObjectItem(json.get(), "command") : nullptr;
  return cJSON_IsString(command) && std::strcmp(command->valuestring, "logout") == 0;
}

bool Stopping(const PushRun& run) { return WaitForSingleObject(run.stopEvent, 0) == WAIT_OBJECT_0; }

bool RunGoesOn(const PushRun& run) {
  return !Stopping(run) && WaitForSingleObject(run.runEvent, kRunCheckMs) == WAIT_OBJECT_0;
}

void PauseBeforeRetry(const PushRun& run) { WaitForSingleObject(run.stopEvent, kRetryPauseMs); }

void Report(const PushRun& run, UINT message) { SendMessageW(run.relay, message, 0, 0); }

class PushThread {
 public:
  explicit PushThread(std::shared_ptr<PushRun> run) : run_(std::move(run)) {}

  ~PushThread() {
    {
      std::lock_guard<std::mutex> lock(g_pushLock);
      if (socket_ != INVALID_SOCKET) {
        if (!run_->stopped && g_pushSocket == socket_) {
          g_pushSocket = INVALID_SOCKET;
          g_pushConnected = false;
        }
        closesocket(socket_);
      }
    }
    SetEvent(run_->endedEvent);
  }

  void Run() {
    int attempts = 0;
    if (!RunGoesOn(*run_)) return;
    for (;;) {
      if (!connected_) {
        if (!ConnectAndLogIn()) {
          if (Stopped()) return;
          Report(*run_, WM_PUSH_CONNECT_FAILED);
        } else {
          attempts = 0;
        }
        if (++attempts >= kConnectAttempts) {
          GiveUp();
          return;
        }
        PauseBeforeRetry(*run_);
      } else {
        Receive();
      }
      if (!RunGoesOn(*run_)) return;
    }
  }

 private:
  bool Stopped() {
    std::lock_guard<std::mutex> lock(g_pushLock);
    return run_->stopped;
  }

  bool ConnectAndLogIn() {
    {
      std::lock_guard<std::mutex> lock(g_pushLock);
      if (run_->stopped) return false;
      if (socket_ == INVALID_SOCKET) {
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        g_pushSocket = socket_;
      }
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(run_->port));
    address.sin_addr.s_addr = inet_addr(run_->host.c_str());
    if (socket_ == INVALID_SOCKET ||
        connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return false;

    char block[kPushLoginBlockSize];
    {
      std::lock_guard<std::mutex> lock(g_pushLock);
      if (run_->stopped) return false;
      g_pushConnected = true;
      WriteLoginBlock(g_pushLoginBlock, *run_);
      std::memcpy(block, g_pushLoginBlock, sizeof block);
    }
    connected_ = true;
    send(socket_, block, sizeof block, 0);
    return true;
  }

  void Receive() {
    char buffer[kPushReceiveSize + 1] = {};
    int received = static_cast<int>(recv(socket_, buffer, kPushReceiveSize, 0));
    if (received <= 0) {
      std::lock_guard<std::mutex> lock(g_pushLock);
      connected_ = false;
      if (!run_->stopped) {
        g_pushConnected = false;
        g_pushSocket = INVALID_SOCKET;
      }
      closesocket(socket_);
      socket_ = INVALID_SOCKET;
      return;
    }
    if (IsLogoutCommand(buffer)) Report(*run_, kRelayLogout);
  }

  void GiveUp() {
    {
      std::lock_guard<std::mutex> lock(g_pushLock);
      if (run_->stopped) return;
      g_pushRunEvent = nullptr;  // the handle itself is closed with the run
    }
    Report(*run_, WM_PUSH_GAVE_UP);
  }

  std::shared_ptr<PushRun> run_;
  SOCKET socket_ = INVALID_SOCKET;
  bool connected_ = false;
};

DWORD SocketThreadProc(std::shared_ptr<PushRun> run) {
  PushThread(std::move(run)).Run();
  return 0;
}

}  // namespace

SocketClient::SocketClient(HWND owner) : ownerWindow(owner), userRecord(MakeDefaultUserRecord()) {}

// Returns once the thread has ended (see StopCurrentRun).
SocketClient::~SocketClient() { StopCurrentRun(); }

void SocketClient::Start(const char* host, int port) {
  StopCurrentRun();
  Sleep(kRunCheckMs);

  auto run = std::make_shared<PushRun>();
  run->relay = CreateRelay(ownerWindow);
  run->userId = userRecord.userId;
  run->userName = userRecord.userName;
  run->host = host ? host : "";
  run->port = port;
  {
    std::lock_guard<std::mutex> lock(g_pushLock);
    g_pushRunEvent = run->runEvent;
    g_pushRun = run;
  }
  try {
    std::thread(SocketThreadProc, run).detach();
  } catch (const std::system_error&) {
    SetEvent(run->endedEvent);  // no thread to wait for
    StopCurrentRun();
  }
}
