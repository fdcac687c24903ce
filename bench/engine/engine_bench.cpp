// Download throughput of the engine against aria2c and curl on their own,
// on one generated file from a local server, and the cost of a status
// query. Usage: engine_bench [size in MiB, at least 512] [rounds]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Fetchor.h"
#include "Files.h"
#include "LocalFileServer.h"
#include "TempFolder.h"
#include "winapi/paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int RpcPort = 10086;

double Since(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Runs a program to its end; its run time in seconds, or -1 when it failed.
double TimeProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  auto begin = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = Since(begin);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Downloads through the engine, polling the state every 10 ms as the client
// does; the time from the add request to "complete", or -1.
double TimeEngine(Fetchor& engine, const std::string& url, std::string& gid, long& polls) {
  auto begin = Clock::now();
  gid = engine.downLoad(url.c_str());
  if (gid == "error") return -1;
  polls = 0;
  for (;;) {
    DLState state = engine.GetDLState(gid.c_str());
    ++polls;
    if (state.status == "complete") return Since(begin);
    if (state.gid == "error" || state.status == "error" || Since(begin) > 600) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool SizeIs(const std::string& path, long long size) {
  std::error_code error;
  return fs::file_size(path, error) == static_cast<uintmax_t>(size) && !error;
}

}  // namespace

int main(int argc, char** argv) {
  long long mib = argc > 1 ? std::max(512LL, std::atoll(argv[1])) : 1024;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  long long size = mib << 20;
  if (!testsupport::WaitForNoListener(RpcPort, std::chrono::seconds(30))) {
    std::fprintf(stderr, "port %d is busy\n", RpcPort);
    return 1;
  }
  testsupport::TempFolder work("vq-engine-bench-");
  std::string source = work.path() + "/source";
  fs::create_directories(source);
  std::printf("Generating %lld MiB in %s ...\n", mib, source.c_str());
  testsupport::WritePatternFile(source + "/large.bin", size);
  testsupport::LocalFileServer server(source);
  if (!server.running()) return 1;
  std::string url = server.Url("large.bin");

  std::u16string aria2Folder =
      winapi::WindowsPath(std::string(VELQUIN_DIST_DIR) + "/Resources/plugins/binary/");
  std::string engineDir = work.path() + "/KJ_DowndLoads";
  Fetchor engine;
  if (!engine.Initbg(aria2Folder.c_str(), winapi::WindowsPath(engineDir).c_str()) ||
      !testsupport::WaitForListener(RpcPort, std::chrono::seconds(20))) {
    std::fprintf(stderr, "aria2 did not start\n");
    return 1;
  }

  std::vector<double> curlTimes, aria2Times, engineTimes;
  std::string gid;
  long polls = 0;
  // Each round runs the three in a rotated order, so that none always pays
  // for the write-back of the others' files.
  auto runCurl = [&] {
    std::string target = work.path() + "/curl.bin";
    double t = TimeProgram({"curl", "-s", "-o", target, url});
    curlTimes.push_back(SizeIs(target, size) ? t : -1);
    fs::remove(target);
  };
  auto runAria2c = [&] {
    std::string aria2Dir = work.path() + "/aria2";
    double t = TimeProgram({"aria2c", "--no-conf", "-q", "--dir=" + aria2Dir, url});
    aria2Times.push_back(SizeIs(aria2Dir + "/large.bin", size) ? t : -1);
    fs::remove_all(aria2Dir);
  };
  auto runEngine = [&] {
    double t = TimeEngine(engine, url, gid, polls);
    engineTimes.push_back(SizeIs(engineDir + "/large.bin", size) ? t : -1);
    fs::remove_all(engineDir);
  };
  std::vector<std::function<void()>> runs = {runCurl, runAria2c, runEngine};
  for (int round = 1; round <= rounds; ++round) {
    for (size_t i = 0; i < runs.size(); ++i) runs[(round + i) % runs.size()]();
    std::printf("round %d: curl %.2f s, aria2c %.2f s, engine %.2f s (%ld polls)\n", round,
                curlTimes.back(), aria2Times.back(), engineTimes.back(), polls);
  }

  // The cost of one status query, on the last (completed) download.
  long calls = 0;
  auto begin = Clock::now();
  while (Since(begin) < 3.0) {
    engine.GetDLState(gid.c_str());
    ++calls;
  }
  double callsPerSecond = calls / Since(begin);
  engine.destroy();

  auto best = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    for (double t : times)
      if (t > 0) return t;
    return -1.0;
  };
  auto median = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  double curlBest = best(curlTimes), aria2Best = best(aria2Times), engineBest = best(engineTimes);
  double aria2Median = median(aria2Times), engineMedian = median(engineTimes);
  auto rate = [&](double seconds) { return seconds > 0 ? mib / seconds : 0.0; };
  std::printf("\n%lld MiB from 127.0.0.1, best of %d rounds\n", mib, rounds);
  std::printf("  curl alone              %8.1f MiB/s\n", rate(curlBest));
  std::printf("  aria2c alone            %8.1f MiB/s\n", rate(aria2Best));
  std::printf("  engine, 10 ms polling   %8.1f MiB/s  (%.1f%% of aria2c alone; target >= 90%%)\n",
              rate(engineBest), aria2Best > 0 && engineBest > 0 ? 100.0 * aria2Best / engineBest : 0.0);
  std::printf("  medians: aria2c alone %.1f MiB/s, engine %.1f MiB/s (%.1f%%)\n", rate(aria2Median),
              rate(engineMedian),
              aria2Median > 0 && engineMedian > 0 ? 100.0 * aria2Median / engineMedian : 0.0);
  std::printf("  GetDLState              %8.0f calls/s (%.2f ms each; target >= 500/s)\n",
              callsPerSecond, 1000.0 / callsPerSecond);
  return curlBest > 0 && aria2Best > 0 && engineBest > 0 ? 0 : 1;
}
