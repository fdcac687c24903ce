/*
 * Gives each test a fresh mkdtemp folder under /tmp, holding a staging folder and a destination
 * path that is not created, and removes it all afterwards. Pack builds a 7z add command, always
 * with -snl so that links are stored as links. Run7z runs the 7z found on PATH in a child process
 * inside staging, so entry names stay relative. Unpack turns both paths into the UTF-16 Windows
 * form that winapi::WindowsPath makes, and calls Un7z with them.
 */
#include "SevenZipFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "unzorb/Un7z.h"
#include "winapi/paths.h"

namespace fs = std::filesystem;

std::string RandomBytes(size_t size) {
  // The fixed seed makes equal sizes give equal bytes on every call. Each 32-bit output is cut to
  // its low byte.
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

void SevenZipFixture::SetUp() {
  char pattern[] = "/tmp/unzorb-test-XXXXXX";
  // mkdtemp fills in the XXXXXX of pattern in place, so pattern then names the new folder.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root = pattern;
  staging = root / "staging";
  fs::create_directories(staging);
  // This path is left unmade, so every unpack has to create the missing folders itself.
  destination = root / "书 目" / "第一 册";
}

void SevenZipFixture::TearDown() { fs::remove_all(root); }

bool SevenZipFixture::Run7z(const std::vector<std::string>& arguments) {
  pid_t child = fork();
  // The child changes into staging first, so relative entry names resolve there. If chdir, freopen
  // or exec fails, the child exits with 127 and the parent sees a failure.
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>("7z")};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (chdir(staging.c_str()) == 0 && freopen("/dev/null", "w", stdout)) execvp("7z", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal is not WIFEXITED, so it counts as a failure too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path SevenZipFixture::Pack(const std::string& archiveName,
                               const std::vector<std::string>& entries,
                               const std::vector<std::string>& extraSwitches) {
  fs::path archive = root / archiveName;
  // The archive path is absolute, so the archive lands in root and not in the staging folder being
  // packed.
  std::vector<std::string> arguments{"a", "-snl", archive.string()};
  arguments.insert(arguments.end(), extraSwitches.begin(), extraSwitches.end());
  arguments.insert(arguments.end(), entries.begin(), entries.end());
  // EXPECT lets the test go on, and reports which archive failed to pack.
  EXPECT_TRUE(Run7z(arguments)) << archiveName;
  return archive;
}

int SevenZipFixture::Unpack(const fs::path& archive) {
  // The caller's form: Windows paths on the mapped drive, UTF-16.
  std::u16string archiveW = winapi::WindowsPath(archive.string());
  std::u16string destinationW = winapi::WindowsPath(destination.string());
  return Un7z(archiveW.c_str(), destinationW.c_str());
}

void SevenZipFixture::WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string SevenZipFixture::ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> SevenZipFixture::ListTree(const fs::path& top) {
  std::vector<std::string> paths;
  std::error_code error;
  // The error_code form yields an empty list for a folder that does not exist, such as destination
  // before any unpack, where the other form would throw.
  for (auto it = fs::recursive_directory_iterator(top, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    paths.push_back(fs::relative(it->path(), top).string());
  }
  // Sorting makes two trees compare equal whatever order the directory iteration gives.
  std::sort(paths.begin(), paths.end());
  return paths;
}
