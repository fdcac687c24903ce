// Un7z against `7z x` on the same book-like package: a thousand files of
// pictures (incompressible), pages and scripts (text). Each unpack runs in a
// child process, so both get the same wall-clock and peak-memory measure.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "unzorb/Un7z.h"
#include "winapi/paths.h"

namespace fs = std::filesystem;

namespace {

// Half of the files are pictures (odd i) and half are pages (even i), so MakeBook's size formulas
// divide by kFiles / 2.
constexpr int kFiles = 1000;
constexpr int kRounds = 3;

// One child's result: the wall-clock seconds from before fork to after the wait, the child's peak
// resident size as wait4 reports it (kilobytes on Linux), and whether it exited with status 0.
struct Measure {
  double seconds;
  long peakKib;
  bool ok;
};

// Runs work in a child process; its exit status 0 means success.
Measure InChild(const std::function<int()>& work) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  // The child leaves through _exit, so it skips stdio flushing and atexit handlers; work's return
  // value becomes its exit status.
  if (child == 0) _exit(work());
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Replaces the calling process with the named program, with its output sent to /dev/null. It
// returns only when that fails: 126 if stdout cannot be redirected, 127 if execvp cannot start the
// program.
int Exec(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (!freopen("/dev/null", "w", stdout)) return 126;
  execvp(argv[0], argv.data());
  return 127;
}

void MakeBook(const fs::path& folder, size_t totalBytes) {
  // The fixed seed gives the same picture bytes on every run.
  std::mt19937 random(11);
  const std::string page =
      "<html><head><meta charset=\"utf-8\"><script src=\"app.js\"></script></head>"
      "<body><div class=\"page\">第一单元 课文 练习 朗读 图片 视频</div></body></html>\n";
  // Two thirds of the bytes in pictures, the rest in pages and scripts.
  size_t pictureSize = totalBytes * 2 / 3 / (kFiles / 2);
  // With the default 20 MB (20971520 bytes), each of the 500 pictures gets 20971520 * 2 / 3 / 500
  // = 27962 random bytes. Each of the 500 pages gets 20971520 / 3 / 500 = 13981 bytes of text.
  size_t textSize = totalBytes / 3 / (kFiles / 2);
  for (int i = 0; i < kFiles; ++i) {
    // File i goes into folder "unit " + i % 20, which makes twenty folders.
    fs::path dir = folder / ("unit " + std::to_string(i % 20));
    fs::create_directories(dir);
    std::ofstream out(
        dir / (i % 2 ? "图片" + std::to_string(i) + ".jpg" : "page" + std::to_string(i) + ".html"),
        std::ios::binary);
    if (i % 2) {
      std::string bytes(pictureSize, '\0');
      for (char& byte : bytes) byte = static_cast<char>(random());
      out << bytes;
    } else {
      // The page is written whole each time, so a page file ends at the first multiple of
      // page.size() at or above textSize.
      for (size_t written = 0; written < textSize; written += page.size()) out << page;
    }
  }
}

// Sorts a copy of the values; for an even count it returns the upper of the two middle values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the real folder path.
  char pattern[] = "/tmp/unzorb-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  fs::path root = pattern;
  MakeBook(root / "book", megabytes << 20);
  fs::path archive = root / "book.7z";
  Measure packed = InChild([&] {
    // The child moves into the book folder first, so the archive stores paths relative to it; a
    // failed chdir counts as a failed pack.
    return chdir((root / "book").c_str()) == 0 ? Exec({"7z", "a", archive.string(), "."}) : 1;
  });
  if (!packed.ok) {
    std::fprintf(stderr, "7z could not pack the book\n");
    return 1;
  }
  std::printf("book: %zu MB in %d files, archive %.1f MB\n", megabytes, kFiles,
              fs::file_size(archive) / 1048576.0);
  std::fflush(stdout);  // the children must not print it again

  std::vector<double> sevenZipSeconds, un7zSeconds;
  long sevenZipPeak = 0, un7zPeak = 0;
  std::u16string archiveW = winapi::WindowsPath(archive.string());
  for (int round = 0; round < kRounds; ++round) {
    fs::path out = root / "out";
    auto runSevenZip = [&] {
      // Each unpack starts from an absent output folder, so neither tool finds the other's files.
      fs::remove_all(out);
      Measure m = InChild([&] {
        return Exec({"7z", "x", "-y", "-o" + out.string(), archive.string()});
      });
      sevenZipSeconds.push_back(m.seconds);
      sevenZipPeak = std::max(sevenZipPeak, m.peakKib);
      return m.ok;
    };
    auto runUn7z = [&] {
      fs::remove_all(out);
      std::u16string outW = winapi::WindowsPath(out.string());
      Measure m = InChild([&] { return Un7z(archiveW.c_str(), outW.c_str()); });
      un7zSeconds.push_back(m.seconds);
      un7zPeak = std::max(un7zPeak, m.peakKib);
      return m.ok;
    };
    // Even rounds run 7z first and odd rounds run Un7z first. The && ends the round at the first
    // failure, so the other tool then goes unmeasured.
    bool ok = round % 2 ? runUn7z() && runSevenZip() : runSevenZip() && runUn7z();
    if (!ok) {
      std::fprintf(stderr, "an unpack failed in round %d\n", round + 1);
      return 1;
    }
  }
  fs::remove_all(root);

  double sevenZip = Median(sevenZipSeconds), un7z = Median(un7zSeconds);
  // The rate divides the book's size in MB, not the archive's, by the median seconds.
  std::printf("7z x : median %.3f s (%.0f MB/s), peak memory %ld KiB\n", sevenZip,
              megabytes / sevenZip, sevenZipPeak);
  std::printf("Un7z : median %.3f s (%.0f MB/s), peak memory %ld KiB\n", un7z, megabytes / un7z,
              un7zPeak);
  // The speed ratio is the inverse of the time ratio: 7z at 1.00 s and Un7z at 1.10 s print 0.91x.
  std::printf("Un7z speed / 7z x speed: %.2fx (target 0.90x or more)\n", sevenZip / un7z);
  return 0;
}
