// A program that a test, demo or benchmark starts: an argument vector (no
// shell), the caller's environment with changes, and pipes to its standard
// input and output when asked for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct ChildOptions {
  // "NAME=value" sets a variable, a bare "NAME" removes it.
  std::vector<std::string> environment;
  // Standard output into a pipe that output() reads (else inherited).
  bool captureOutput = false;
  // Standard input from a pipe that the object holds (else /dev/null);
  // closing it with CloseInput() tells the program to end.
  bool inputPipe = false;
};

class ChildProcess {
 public:
  // args[0] is looked up in PATH when it holds no "/".
  explicit ChildProcess(std::vector<std::string> args, ChildOptions options = {});
  // Ends a program that still runs (SIGTERM) and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Reads standard output up to and including the first line that holds
  // `marker`, or to its end; what was read, also when time ran out.
  std::string ReadOutputUntil(const std::string& marker, std::chrono::milliseconds deadline);
  // Reads standard output to its end.
  std::string ReadAllOutput();
  void CloseInput();
  // Waits for the end: the exit code, or minus the signal that ended it.
  int Wait();
  void Terminate();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int input_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

struct RunResult {
  int status = -1;  // exit code, minus the signal, -1 when it could not start
  std::string output;
};

// Runs a program to its end and collects its standard output.
RunResult RunToEnd(std::vector<std::string> args, std::vector<std::string> environment = {});

}  // namespace testsupport
