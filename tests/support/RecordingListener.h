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
  // address: "127.0.0.1", "0.0.0.0" (every IPv4 address) or "::" (every
  // address, IPv4 ones too).
  RecordingListener(int port, uid_t user, const std::string& address = "127.0.0.1");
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
