// Runs the updater's engine (libFetchor1, port 10087) in a process of its
// own, as the updater does, so tests can run it beside the client's engine.
//   updater_engine_probe <aria2 folder> <download folder> <url> <foreign gid>
// Downloads <url> to completion and prints "gid=", "status=" and "foreign="
// (what its aria2 says about <foreign gid>), one per line.
#include <chrono>
#include <cstdio>
#include <thread>

#include "Fetchor.h"
#include "LocalFileServer.h"
#include "winapi/text.h"

int main(int argc, char** argv) {
  if (argc != 5) return 64;
  std::u16string aria2Folder = winapi::FromUtf8(argv[1]);
  std::u16string downloadFolder = winapi::FromUtf8(argv[2]);
  Fetchor* engine = new Fetchor();
  if (!engine->Initbg(aria2Folder.c_str(), downloadFolder.c_str())) return 2;
  int rc = 0;
  if (testsupport::WaitForListener(10087, std::chrono::seconds(20))) {
    std::string gid = engine->downLoad(argv[3]);
    DLState state = engine->GetDLState(gid.c_str());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (state.status != "complete" && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      state = engine->GetDLState(gid.c_str());
    }
    std::printf("gid=%s\nstatus=%s\nforeign=%s\n", gid.c_str(), state.status.c_str(),
                engine->GetDLState(argv[4]).gid.c_str());
  } else {
    rc = 3;
  }
  engine->destroy();
  delete engine;
  return rc;
}
