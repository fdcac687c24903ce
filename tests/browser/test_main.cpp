// Each test program has its own window registry folder, so that other
// programs' windows are not seen, and starts the browser layer once (but
// the one whose tests start and end the layer themselves).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "BrowserTestSupport.h"

int main(int argc, char** argv) {
  char folder[] = "/tmp/browser-tests-XXXXXX";
  if (mkdtemp(folder)) setenv("XDG_RUNTIME_DIR", folder, 1);
  ::testing::InitGoogleTest(&argc, argv);
#ifndef LAYER_STARTED_BY_TESTS
  browsertest::AddLayerEnvironment();
#endif
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}
