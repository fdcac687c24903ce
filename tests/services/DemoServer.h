// The demo courseware server of tools/, started on ephemeral ports for the
// life of the object.
#pragma once

#include <sys/types.h>

#include <string>

class DemoServer {
 public:
  DemoServer();
  ~DemoServer();

  int httpPort() const { return httpPort_; }
  int pushPort() const { return pushPort_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }

 private:
  pid_t pid_ = -1;
  int httpPort_ = 0;
  int pushPort_ = 0;
};
