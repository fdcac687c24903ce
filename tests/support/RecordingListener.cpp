/*
 * Runs recording_listener.py under python3 with the port, user id, address and an optional
 * "bound", then waits for its "ready" line. Stop closes the script's input, reads all its output,
 * reaps it, and decodes each "connection " line from hex into what that connection sent.
 */
#include "RecordingListener.h"

#include <sstream>

#include "ChildProcess.h"
#include "HangGuard.h"

namespace testsupport {
namespace {

// Two hex digits per byte, so "4142" gives "AB"; a lone last digit is skipped, and std::stoi
// throws on a non-hex pair.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  return bytes;
}

}  // namespace

RecordingListener::RecordingListener(int port, uid_t user, const std::string& address,
                                     Holding holding) {
  ChildOptions options;
  options.captureOutput = true;
  options.inputPipe = true;
  std::vector<std::string> command{"python3", TEST_SUPPORT_DIR "/recording_listener.py",
                                   std::to_string(port), std::to_string(user), address};
  if (holding == Holding::kBoundOnly) command.push_back("bound");
  listener_ = std::make_unique<ChildProcess>(command, options);
  // True only when the script started and printed "ready" within kHangGuard.
  listening_ =
      listener_->started() &&
      listener_->ReadOutputUntil("ready\n", kHangGuard).find("ready\n") != std::string::npos;
}

RecordingListener::~RecordingListener() = default;

std::vector<std::string> RecordingListener::Stop() {
  // Closing the input tells the script to end; its output is read to the end before Wait, so a
  // full pipe cannot block it.
  listener_->CloseInput();
  std::istringstream lines(listener_->ReadAllOutput());
  listener_->Wait();
  const std::string marker = "connection ";
  std::vector<std::string> sent;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(marker, 0) == 0) sent.push_back(FromHex(line.substr(marker.size())));
  return sent;
}

}  // namespace testsupport
