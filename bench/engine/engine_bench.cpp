// Download throughput of the engine, measured side by side with the same
// aria2 daemon driven by plain JSON-RPC calls (no engine code) and with curl
// alone, on one generated file from a local server; and the cost of a
// status query. The engine runs from a temporary copy of the program
// folder's aria2 parts, so no run leaves session entries behind. Every
// downloaded file is checked against the source's hash; a failed round is
// reported and left out of the medians.
// aria2 syncs a finished file to disk before it reports it complete, so every
// contender's time includes an fsync of its file: all three are timed until
// the data is on disk, whatever the page cache holds. Beside the times, the
// CPU seconds per GiB of the downloader (aria2 or curl) and of the server,
// which a loaded machine distorts far less than wall-clock times.
// Usage: engine_bench [size in MiB, at least 512] [rounds]
#include <fcntl.h>
#include <sodium.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "Aria2TestFolder.h"
#include "ChildProcess.h"
#include "Fetchor.h"
#include "Files.h"
#include "LocalFileServer.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

const int RpcPort = 10086;
const auto PollInterval = std::chrono::milliseconds(10);  // the client's pace

double Since(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

std::string FileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                              static_cast<unsigned long long>(in.gcount()));
  unsigned char hash[crypto_generichash_BYTES];
  crypto_generichash_final(&state, hash, sizeof hash);
  return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// Writes the file's data to disk; false when it cannot be opened.
bool SyncToDisk(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// User and system CPU seconds a running process has used so far.
double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return 0;
  // After the name: state (field 3) ... utime (14), stime (15), in clock ticks.
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  double ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number)
    if (number >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU seconds of this process's children that have ended and been waited for.
double EndedChildrenCpuSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// aria2's JSON-RPC, called directly with libcurl.
class PlainRpc {
 public:
  explicit PlainRpc(std::string secret) : token_("token:" + std::move(secret)) {}

  Json Call(const std::string& method, Json params) {
    params.insert(params.begin(), token_);
    std::string body = Json{{"jsonrpc", "2.0"}, {"id", "bench"}, {"method", method},
                            {"params", params}}.dump();
    std::string reply;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "content-type:application/json");
    std::string url = "http://127.0.0.1:" + std::to_string(RpcPort) + "/jsonrpc";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
      static_cast<std::string*>(out)->append(data, size * count);
      return size * count;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) return Json();
    Json parsed = Json::parse(reply, nullptr, false);
    return parsed.is_object() && parsed.contains("result") ? parsed["result"] : Json();
  }

 private:
  std::string token_;
};

// One way to download the file: its run time in seconds, or -1 on failure.
struct Contender {
  const char* name;
  std::function<double()> run;
  std::string target;                // where the downloaded file lands
  std::function<double()> cpuClock;  // CPU seconds of the downloading process
  std::vector<double> seconds = {};
  std::vector<double> cpuSeconds = {};        // the downloader's, per successful round
  std::vector<double> serverCpuSeconds = {};  // the file server's, per successful round
};

double TimeEngine(Fetchor& engine, const std::string& url, std::string& gid) {
  auto begin = Clock::now();
  gid = engine.downLoad(url.c_str());
  if (gid == "error") return -1;
  for (;;) {
    DLState state = engine.GetDLState(gid.c_str());
    if (state.status == "complete") return Since(begin);
    if (state.gid == "error" || state.status == "error" || Since(begin) > 600) return -1;
    std::this_thread::sleep_for(PollInterval);
  }
}

double TimePlainRpc(PlainRpc& rpc, const std::string& url, const std::string& dir) {
  auto begin = Clock::now();
  Json gid = rpc.Call("aria2.addUri", Json::array({Json::array({url}), {{"dir", dir}}}));
  if (!gid.is_string()) return -1;
  for (;;) {
    Json state = rpc.Call("aria2.tellStatus", Json::array({gid, {"status"}}));
    std::string status = state.is_object() ? state.value("status", "") : "";
    if (status == "complete") {
      rpc.Call("aria2.removeDownloadResult", Json::array({gid}));
      return Since(begin);
    }
    if (status.empty() || status == "error" || Since(begin) > 600) return -1;
    std::this_thread::sleep_for(PollInterval);
  }
}

double TimeCurl(const std::string& url, const std::string& target) {
  auto begin = Clock::now();
  int status = testsupport::RunToEnd({"curl", "-s", "-o", target, url}).status;
  return status == 0 ? Since(begin) : -1;
}

struct Summary {
  double median = -1, low = -1, high = -1;
  int succeeded = 0;
};

// Median and range of the values.
Summary Spread(std::vector<double> values) {
  Summary summary;
  summary.succeeded = static_cast<int>(values.size());
  if (values.empty()) return summary;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  summary.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  summary.low = values.front();
  summary.high = values.back();
  return summary;
}

// Median and range of the rounds that succeeded.
Summary Summarise(std::vector<double> seconds) {
  seconds.erase(std::remove_if(seconds.begin(), seconds.end(), [](double s) { return s <= 0; }),
                seconds.end());
  return Spread(std::move(seconds));
}

}  // namespace

int main(int argc, char** argv) {
  long long mib = argc > 1 ? std::max(512LL, std::atoll(argv[1])) : 1024;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  long long size = mib << 20;
  if (sodium_init() < 0 || curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return 1;
  if (!testsupport::WaitForNoListener(RpcPort, std::chrono::seconds(30))) {
    std::fprintf(stderr, "port %d is busy\n", RpcPort);
    return 1;
  }
  testsupport::TempFolder work("vq-engine-bench-");
  std::string source = work.posix() + "/source";
  fs::create_directories(source);
  std::printf("Generating %lld MiB in %s ...\n", mib, source.c_str());
  testsupport::WritePatternFile(source + "/large.bin", size);
  const std::string sourceHash = FileHash(source + "/large.bin");
  testsupport::LocalFileServer server(source);
  if (!server.running()) return 1;
  std::string url = server.Url("large.bin");

  enginetest::ProgramFolder program;
  Fetchor engine;
  if (!engine.Initbg(program.Aria2Folder().c_str(), program.DownloadFolder().c_str()) ||
      !testsupport::WaitForListener(RpcPort, std::chrono::seconds(20))) {
    std::fprintf(stderr, "aria2 did not start\n");
    return 1;
  }
  std::vector<pid_t> aria2 = program.Aria2Processes();
  if (aria2.size() != 1) {
    std::fprintf(stderr, "expected one aria2 process, found %zu\n", aria2.size());
    return 1;
  }
  auto aria2Cpu = [pid = aria2.front()] { return CpuSecondsOf(pid); };
  PlainRpc rpc(program.Secret());
  std::string rpcDir = work.posix() + "/plain-rpc";
  std::string gid;

  std::vector<Contender> contenders = {
      {"engine, 10 ms polling", [&] { return TimeEngine(engine, url, gid); },
       program.DownloadPath() + "/large.bin", aria2Cpu},
      {"aria2 daemon, plain RPC", [&] { return TimePlainRpc(rpc, url, rpcDir); },
       rpcDir + "/large.bin", aria2Cpu},
      {"curl alone", [&] { return TimeCurl(url, work.posix() + "/curl.bin"); },
       work.posix() + "/curl.bin", EndedChildrenCpuSeconds},
  };
  // Each round runs the three in a rotated order, so that none always pays
  // for the write-back of the others' files.
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d:", round);
    for (size_t i = 0; i < contenders.size(); ++i) {
      Contender& contender = contenders[(round + i) % contenders.size()];
      double cpuBefore = contender.cpuClock(), serverCpuBefore = CpuSecondsOf(server.pid());
      double seconds = contender.run();
      if (seconds > 0) {
        auto syncBegin = Clock::now();
        seconds = SyncToDisk(contender.target) ? seconds + Since(syncBegin) : -1;
      }
      double cpu = contender.cpuClock() - cpuBefore;
      double serverCpu = CpuSecondsOf(server.pid()) - serverCpuBefore;
      if (seconds > 0 && FileHash(contender.target) != sourceHash) seconds = -1;
      contender.seconds.push_back(seconds);
      if (seconds > 0) {
        contender.cpuSeconds.push_back(cpu);
        contender.serverCpuSeconds.push_back(serverCpu);
      }
      fs::remove(contender.target);
      if (seconds > 0)
        std::printf("  %s %.2f s (cpu %.2f s)", contender.name, seconds, cpu);
      else
        std::printf("  %s FAILED", contender.name);
    }
    std::printf("\n");
  }

  // The cost of one status query, on the last download of the engine.
  long calls = 0;
  auto begin = Clock::now();
  while (Since(begin) < 3.0) {
    engine.GetDLState(gid.c_str());
    ++calls;
  }
  double callsPerSecond = calls / Since(begin);
  engine.destroy();

  auto rate = [&](double seconds) { return seconds > 0 ? mib / seconds : 0.0; };
  const double gib = static_cast<double>(mib) / 1024;
  std::printf(
      "\n%lld MiB from 127.0.0.1 to disk (fsync included), %d rounds: median MiB/s "
      "(slowest - fastest round); CPU s/GiB of the downloader and of the server\n",
      mib, rounds);
  std::vector<Summary> summaries;
  for (const Contender& contender : contenders) {
    Summary s = Summarise(contender.seconds);
    Summary cpu = Spread(contender.cpuSeconds);
    Summary serverCpu = Spread(contender.serverCpuSeconds);
    summaries.push_back(s);
    std::printf(
        "  %-25s %8.1f  (%.1f - %.1f)  %d of %d rounds  cpu %.2f (%.2f - %.2f)  server %.2f\n",
        contender.name, rate(s.median), rate(s.high), rate(s.low), s.succeeded, rounds,
        cpu.median / gib, cpu.low / gib, cpu.high / gib, serverCpu.median / gib);
  }
  const Summary& engineRun = summaries[0];
  const Summary& daemonRun = summaries[1];
  const Summary& curlRun = summaries[2];
  std::printf("  engine / curl             %8.2fx of curl's median (target >= 0.8x)\n",
              engineRun.median > 0 && curlRun.median > 0 ? curlRun.median / engineRun.median : 0.0);
  std::printf("  engine / aria2 daemon     %8.1f%% of the daemon's median (target >= 90%%)\n",
              engineRun.median > 0 && daemonRun.median > 0
                  ? 100.0 * daemonRun.median / engineRun.median
                  : 0.0);
  std::printf("  GetDLState                %8.0f calls/s (%.2f ms each; target >= 500/s)\n",
              callsPerSecond, 1000.0 / callsPerSecond);
  bool allSucceeded = std::all_of(summaries.begin(), summaries.end(),
                                  [&](const Summary& s) { return s.succeeded == rounds; });
  return allSucceeded ? 0 : 1;
}
