// The page window tests start the browser layer once, as the client does,
// with their own window registry folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "SimpleApp.h"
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
  char folder[] = "/tmp/page-window-tests-XXXXXX";
  if (mkdtemp(folder)) setenv("XDG_RUNTIME_DIR", folder, 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new BrowserLayer);
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}
