// A gtest main for programs that test over the browser layer: every run gets
// its own window registry folder (as with test_window_main), and the layer
// starts once, as the client starts it, before the first test and shuts
// down after the last.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "SimpleApp.h"
#include "TempFolder.h"
#include "include/cef_app.h"

namespace {

class BrowserLayer : public ::testing::Environment {
 public:
  void SetUp() override {
    CefSettings settings;
    settings.multi_threaded_message_loop = 1;
    app_ = new SimpleApp();
    ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, app_.get(), nullptr));
  }
  void TearDown() override {
    CefShutdown();
    app_ = nullptr;
  }

 private:
  CefRefPtr<SimpleApp> app_;
};

}  // namespace

int main(int argc, char** argv) {
  testsupport::TempFolder runtime("browser-layer-tests-");
  if (!runtime.posix().empty()) setenv("XDG_RUNTIME_DIR", runtime.posix().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new BrowserLayer);
  return RUN_ALL_TESTS();
}
