// The process model as the client's entry uses it, the switches every
// process carries, and the layer's start and end: request contexts kept
// apart, cookies across a restart, no WebKit process left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "BrowserTestSupport.h"
#include "Files.h"
#include "SimpleApp.h"
#include "include/cef_app.h"
#include "include/cef_request_context.h"
#include "winapi/paths.h"

namespace browsertest {
namespace {

struct ProgramRun {
  int exitCode;
  std::string output;
};

ProgramRun RunProgram(const std::string& commandLine) {
  ProgramRun run{-1, ""};
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::map<std::string, std::string> Switches(const std::string& output) {
  std::map<std::string, std::string> switches;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    std::string line = output.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals != std::string::npos) switches[line.substr(0, equals)] = line.substr(equals + 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return switches;
}

const char kPluginTail[] = "Resources\\plugins\\pepflashplayer32_32_0_0_270.dll";

TEST(BrowserProcessTest, ASubProcessReturnsAtOnceWithTheFiveSwitchesFromAnyFolder) {
  testsupport::TempFolder folder("程序 目录 ");
  std::string program = folder.posix() + "/Velquin.exe";
  std::filesystem::copy_file(BROWSER_PROBE_PATH, program);
  std::string folderWindows = winapi::ToUtf8(winapi::WindowsPath(folder.posix())) + "\\";
  for (const char* type : {"renderer", "gpu-process", "utility"}) {
    ProgramRun run = RunProgram(Quoted(program) + " --type=" + type + " --lang=zh-CN");
    EXPECT_EQ(run.exitCode, 0) << type;
    EXPECT_NE(run.output.find("sub-process 0 windows 0"), std::string::npos) << run.output;
    std::map<std::string, std::string> switches = Switches(run.output);
    EXPECT_EQ(switches["ppapi-flash-path"], folderWindows + kPluginTail);
    EXPECT_EQ(switches["ppapi-flash-version"], "99.0.0.0");
    for (const char* name : {"enable-gpu", "enable-gpu-compositing", "no-proxy-server"})
      EXPECT_TRUE(switches.count(name) && switches[name].empty()) << name;
    EXPECT_EQ(switches["type"], type);
  }
  // A folder path longer than MAX_PATH is carried whole too.
  std::string deep = folder.posix() + "/" + std::string(120, 'a') + "/" + std::string(120, 'b');
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(BROWSER_PROBE_PATH, deep + "/Velquin.exe");
  std::string deepWindows = winapi::ToUtf8(winapi::WindowsPath(deep)) + "\\";
  ASSERT_GT(deepWindows.size(), 260u);
  ProgramRun deepRun = RunProgram(Quoted(deep + "/Velquin.exe") + " --type=renderer");
  EXPECT_EQ(Switches(deepRun.output)["ppapi-flash-path"], deepWindows + kPluginTail);
  // Without a process type it is the browser process.
  EXPECT_EQ(RunProgram(Quoted(program)).output, "browser process\n");
  // Without a display the layer does not start, and says so.
  EXPECT_EQ(RunProgram("env -u DISPLAY " + Quoted(program) +
                       " page /tmp/unused http://127.0.0.1:1/ 2>/dev/null")
                .exitCode,
            2);
}

TEST(BrowserProcessTest, WithoutAFittingWebKitModuleNoBrowserStartsAndTheLayerSaysWhy) {
  // The program and the layer's front in a folder of their own: the front
  // looks for its module beside itself, and only there.
  testsupport::TempFolder folder("no module ");
  std::string program = folder.posix() + "/Velquin.exe";
  std::string module = folder.posix() + "/libvelquin_cef_webkit.so";
  std::filesystem::copy_file(BROWSER_PROBE_PATH, program);
  std::filesystem::copy_file(BROWSER_FRONT_PATH, folder.posix() + "/libvelquin_cef.so");
  struct Case {
    const char* name;
    std::function<void()> makeModule;
    const char* said;
  };
  const Case cases[] = {
      {"missing", [] {}, "cannot load the browser's WebKit module"},
      {"not a library", [&] { std::ofstream(module) << "not a shared object"; },
       "cannot load the browser's WebKit module"},
      {"another library",
       [&] {
         std::filesystem::copy_file(BROWSER_FRONT_PATH, module,
                                    std::filesystem::copy_options::overwrite_existing);
       },
       "is not the WebKit module of this build"},
  };
  for (const Case& test : cases) {
    test.makeModule();
    ProgramRun run = RunProgram(Quoted(program) + " page " + Quoted(folder.posix() + "/cache") +
                                " " + Quoted("http://127.0.0.1:1/") + " 2>&1");
    EXPECT_EQ(run.exitCode, 4) << test.name << ": " << run.output;
    EXPECT_NE(run.output.find(test.said), std::string::npos) << test.name << ": " << run.output;
    EXPECT_NE(run.output.find("no browser"), std::string::npos) << test.name;
  }
}

// A library under the WebKit module's name on LD_LIBRARY_PATH (which the
// dynamic loader searches before any run path) never runs in a web process:
// the web extension reaches the module by its absolute path only, and pages
// still find the bridge.
TEST(BrowserProcessTest, AWebKitModuleOnTheLibraryPathNeverRunsInAWebProcess) {
  Pages pages;
  testsupport::TempFolder folder("library path ");
  const std::string stranger = folder.posix() + "/lib";
  std::filesystem::create_directories(stranger);
  std::filesystem::copy_file(ROGUE_WEBKIT_MODULE_PATH, stranger + "/libvelquin_cef_webkit.so");
  ProgramRun run = RunProgram(
      "LD_LIBRARY_PATH=" + Quoted(stranger) + " " + Quoted(BROWSER_PROBE_PATH) + " page " +
      Quoted(folder.posix() + "/cache") + " " + Quoted(pages.Url("bridge.html")) + " 2>&1");
  EXPECT_NE(run.output.find("title bridge:My Value!|c++ value\n"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(stranger + "/ran"))
      << "ran in " << testsupport::ReadWholeFile(stranger + "/ran");
}

TEST(BrowserProcessTest, TheBrowserProcessCarriesTheSwitchesAndLeavesNoWebKitProcess) {
  std::vector<std::string> argv = {BROWSER_PROBE_PATH};
  std::vector<char*> pointers = {argv[0].data()};
  CefMainArgs args(1, pointers.data());
  CefRefPtr<SimpleApp> app = new SimpleApp();
  EXPECT_EQ(CefExecuteProcess(args, app.get(), nullptr), -1);
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  ASSERT_TRUE(CefInitialize(args, settings, app.get(), nullptr));
  CefRefPtr<CefCommandLine> line = CefCommandLine::GetGlobalCommandLine();
  WCHAR self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::u16string folder(self);
  folder.erase(folder.rfind(u'\\') + 1);
  EXPECT_EQ(line->GetSwitchValue("ppapi-flash-path").ToString16(),
            folder + u"Resources\\plugins\\pepflashplayer32_32_0_0_270.dll");
  EXPECT_EQ(line->GetSwitchValue("ppapi-flash-version").ToString(), "99.0.0.0");
  EXPECT_TRUE(line->HasSwitch("enable-gpu") && line->HasSwitch("enable-gpu-compositing") &&
              line->HasSwitch("no-proxy-server"));

  Pages pages;
  testsupport::TempFolder cache("cache ");
  {
    CefRefPtr<RecordingHandler> handler = new RecordingHandler();
    HostWindow host;
    handler->hostWindow = host.hwnd();
    CreateBrowserIn(host, handler.get(), pages.Url("blank.html"), cache.posix() + "/book1");
    ASSERT_TRUE(PumpUntil([&] { return handler->loadsEnded > 0; }));
    EXPECT_GT(WebKitChildCount(), 0);
  }
  // A browser closed with its window takes its context's processes along,
  // so opening book after book does not pile them up.
  EXPECT_TRUE(PumpUntil([&] { return WebKitChildCount() == 0; }));
  {
    CefRefPtr<RecordingHandler> handler = new RecordingHandler();
    HostWindow host;
    CreateBrowserIn(host, handler.get(), pages.Url("blank.html"), cache.posix() + "/book2");
    ASSERT_TRUE(PumpUntil([&] { return handler->loadsEnded > 0; }));
  }
  CefShutdown();
  EXPECT_EQ(WebKitChildCount(), 0);
  // The layer starts once per process.
  EXPECT_FALSE(CefInitialize(args, settings, app.get(), nullptr));
}

TEST(BrowserProcessTest, RequestContextsKeepTheirOwnCookiesAndPersistentOnesSurviveARestart) {
  Pages pages;
  testsupport::TempFolder root("contexts ");
  std::string first = root.posix() + "/MyCaChe/book1", second = root.posix() + "/MyCaChe/book2";
  std::string probe = Quoted(BROWSER_PROBE_PATH);
  // One run sets a persistent and a session cookie in the first folder.
  ProgramRun set =
      RunProgram(probe + " page " + Quoted(first) + " " + Quoted(pages.Url("cookies.html?set")));
  EXPECT_NE(set.output.find("title cookies:persistent=kept;session=memory\n"), std::string::npos)
      << set.output;
  EXPECT_NE(set.output.find("webkit processes 0\n"), std::string::npos) << set.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(first + "/cookies.sqlite"));
  // The next run sees the persistent one only; another folder sees none.
  ProgramRun again =
      RunProgram(probe + " page " + Quoted(first) + " " + Quoted(pages.Url("cookies.html")));
  EXPECT_NE(again.output.find("title cookies:persistent=kept\n"), std::string::npos)
      << again.output;
  ProgramRun other =
      RunProgram(probe + " page " + Quoted(second) + " " + Quoted(pages.Url("cookies.html")));
  EXPECT_NE(other.output.find("title cookies:\n"), std::string::npos) << other.output;
}

TEST(BrowserProcessTest, TwoContextsOfOneRunShareNoCookies) {
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  CefRefPtr<SimpleApp> app = new SimpleApp();
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, app.get(), nullptr));
  {
    Pages pages;
    testsupport::TempFolder root("two contexts ");
    HostWindow setter, reader;
    CefRefPtr<RecordingHandler> setting = new RecordingHandler(), reading = new RecordingHandler();
    CreateBrowserIn(setter, setting.get(), pages.Url("cookies.html?set"), root.posix() + "/Regist");
    ASSERT_TRUE(PumpUntil([&] { return setter.BrowserTitle().rfind(u"cookies:p", 0) == 0; }));
    CreateBrowserIn(reader, reading.get(), pages.Url("cookies.html"), root.posix() + "/getPasswd");
    ASSERT_TRUE(PumpUntil([&] { return reader.BrowserTitle().rfind(u"cookies:", 0) == 0; }));
    EXPECT_EQ(reader.BrowserTitle(), u"cookies:");
    // Each context keeps its data in its own folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(root.posix() + "/Regist/cookies.sqlite"));
  }
  CefShutdown();
}

}  // namespace
}  // namespace browsertest
