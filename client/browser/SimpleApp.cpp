/*
 * Is the application object in every process, and each process gets the same command-line
 * switches. The render process also registers a small script extension. In each new JavaScript
 * context it adds one global string and one native function per bridge entry, all served by a
 * single handler.
 */
#include "SimpleApp.h"

#include <windows.h>

#include <string>

#include "Bridge.h"
#include "JSHandler.h"

namespace {

// The running executable's full path. The buffer grows for a path longer
// than MAX_PATH, so the plug-in path is never cut.
std::u16string ExecutablePath() {
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result as long as the buffer means the path was cut, so the buffer doubles and the call
    // repeats; a failed call returns 0 and gives the empty path.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

const char kTestExtension[] =
    "var test;if (!test)  test = {};(function() {  test.myfunc = 'My Value!';})();";

}  // namespace

void SimpleApp::OnBeforeCommandLineProcessing(const CefString&,
                                              CefRefPtr<CefCommandLine> command_line) {
  std::u16string folder = ExecutablePath();
  // With no backslash, rfind gives npos, npos + 1 wraps to 0, and the folder ends up empty.
  folder.erase(folder.rfind(u'\\') + 1);
  std::u16string pluginPath = folder + u"Resources\\plugins\\pepflashplayer32_32_0_0_270.dll";
  command_line->AppendSwitchWithValue("ppapi-flash-path", pluginPath);
  command_line->AppendSwitchWithValue("ppapi-flash-version", "99.0.0.0");
  command_line->AppendSwitch("enable-gpu");
  command_line->AppendSwitch("enable-gpu-compositing");
  command_line->AppendSwitch("no-proxy-server");
}

void SimpleApp::OnWebKitInitialized() { CefRegisterExtension("v8/test", kTestExtension, nullptr); }

void SimpleApp::OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                 CefRefPtr<CefV8Context> context) {
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  global->SetValue("MyValue", CefV8Value::CreateString("c++ value"), V8_PROPERTY_ATTRIBUTE_NONE);
  CefRefPtr<CefV8Handler> handler = new CJSHandler();
  for (const BridgeFunction& function : kBridgeFunctions) {
    global->SetValue(function.name, CefV8Value::CreateFunction(function.name, handler),
                     V8_PROPERTY_ATTRIBUTE_NONE);
  }
}
