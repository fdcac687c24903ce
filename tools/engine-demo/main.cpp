// Shows the download engine at work: serves a generated file from a local
// HTTP server, downloads it through the client's engine and the program
// folder's aria2 while printing its progress, then shuts the engine down.
#include <chrono>
#include <cstdio>
#include <thread>

#include "Fetchor.h"
#include "Files.h"
#include "LocalFileServer.h"
#include "TempFolder.h"
#include "winapi/paths.h"

namespace {
const long long FileSize = 48LL << 20;
const long Rate = 12L << 20;  // slow enough to watch: about four seconds
const int RpcPort = 10086;
}  // namespace

int main() {
  if (!testsupport::WaitForNoListener(RpcPort, std::chrono::seconds(5))) {
    std::fprintf(stderr, "Port %d is in use (is another aria2 running?)\n", RpcPort);
    return 1;
  }
  testsupport::TempFolder work("vq-engine-demo-");
  testsupport::WritePatternFile(work.posix() + "/book-demo.7z", FileSize);
  testsupport::LocalFileServer server(work.posix(), Rate);
  if (!server.running()) {
    std::fprintf(stderr, "The local file server did not start\n");
    return 1;
  }

  std::u16string aria2Folder =
      winapi::WindowsPath(std::string(VELQUIN_DIST_DIR) + "/Resources/plugins/binary/");
  std::u16string downloadFolder = winapi::WindowsPath(work.posix() + "/KJ_DowndLoads");
  Fetchor* engine = new Fetchor();
  if (!engine->Initbg(aria2Folder.c_str(), downloadFolder.c_str())) return 1;
  if (!testsupport::WaitForListener(RpcPort, std::chrono::seconds(20))) {
    std::fprintf(stderr, "aria2 did not open its RPC port\n");
    delete engine;
    return 1;
  }

  std::string url = server.Url("book-demo.7z");
  std::string gid = engine->downLoad(url.c_str());
  std::printf("Downloading %s as %s\n", url.c_str(), gid.c_str());
  DLState state;
  int shown = -1;
  auto begin = std::chrono::steady_clock::now();
  while (gid != "error") {
    state = engine->GetDLState(gid.c_str());
    int percent = static_cast<int>(state.progress * 100);
    if (percent != shown) {
      std::printf("\r%-8s %3d%%  %d bytes", state.status.c_str(), percent, state.totalLength);
      std::fflush(stdout);
      shown = percent;
    }
    if (state.gid == "error" || state.status == "complete" || state.status == "error") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::string name = state.path.substr(state.path.rfind('/') + 1);  // as the client shows it
  std::printf("\n%s: %s after %.1f s\n", state.status == "complete" ? "Done" : "Failed",
              name.c_str(), seconds);
  engine->destroy();
  delete engine;
  return state.status == "complete" ? 0 : 1;
}
