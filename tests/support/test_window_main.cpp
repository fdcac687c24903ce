// Every run gets its own window registry folder, so that windows of other
// test programs of the user are not seen and ours are not left behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "TempFolder.h"

int main(int argc, char** argv) {
  testsupport::TempFolder runtime("winapi-window-tests-");
  if (!runtime.posix().empty()) setenv("XDG_RUNTIME_DIR", runtime.posix().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
