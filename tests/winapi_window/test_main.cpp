// Every run gets its own window registry folder, so that windows of other
// test programs of the user are not seen and ours are not left behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

int main(int argc, char** argv) {
  char folder[] = "/tmp/winapi-window-tests-XXXXXX";
  if (mkdtemp(folder)) setenv("XDG_RUNTIME_DIR", folder, 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::string cleanup = std::string("rm -rf ") + folder;
  if (system(cleanup.c_str()) != 0) return result ? result : 1;
  return result;
}
