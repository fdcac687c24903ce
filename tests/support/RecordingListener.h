// A listener that another program holds on 127.0.0.1, under a user id of
// the test's choice, recording what each connection to it sends
// (recording_listener.py): for tests that a program sends such a listener
// nothing. Changing to another user needs root, as the test sandbox has.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess;

class RecordingListener {
 public:
  enum class Holding { kListens, kBoundOnly };
  // address: "127.0.0.1", "0.0.0.0" (every IPv4 address), "::" or
  // "::ffff:0.0.0.0" (every address, IPv4 ones too). kBoundOnly holds the
  // address without listening, so nothing reaches it.
  RecordingListener(int port, uid_t user, const std::string& address = "127.0.0.1",
                    Holding holding = Holding::kListens);
  ~RecordingListener();
  RecordingListener(const RecordingListener&) = delete;
  RecordingListener& operator=(const RecordingListener&) = delete;

  bool listening() const { return listening_; }
  // Ends the listener once the connections made so far have ended: what
  // each of them sent, in order (an empty text for one that sent nothing).
  std::vector<std::string> Stop();

 private:
  std::unique_ptr<ChildProcess> listener_;
  bool listening_ = false;
};

}  // namespace testsupport
