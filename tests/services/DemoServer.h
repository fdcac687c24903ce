// The demo courseware server of tools/, started on ephemeral ports for the
// life of the object.
#pragma once

#include <memory>
#include <string>

namespace testsupport {
class ChildProcess;
}

class DemoServer {
 public:
  DemoServer();
  ~DemoServer();

  int httpPort() const { return httpPort_; }
  int pushPort() const { return pushPort_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }

 private:
  std::unique_ptr<testsupport::ChildProcess> server_;
  int httpPort_ = 0;
  int pushPort_ = 0;
};
