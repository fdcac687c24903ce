/*
 * Starts a program with posix_spawnp from an argument vector, with the caller's environment plus
 * listed changes, and can connect pipes to its standard input and output. The constructor keeps
 * the parent's pipe ends in input_ and output_. The read methods use output_, and CloseInput
 * closes input_ so the program sees end of input. Wait reaps the program once and caches the
 * status, so later calls and the destructor return that status without waiting again. RunToEnd
 * chains capture, a read to end of file and Wait.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace testsupport {
namespace {

// For a bare "NAME" find gives npos, so substr returns the whole entry.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The caller's environment with the changes applied.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  // An inherited variable is dropped when any change names it, as a set or as a removal; e.g.
  // changes {"HOME=/t", "BROWSER"} drop HOME and BROWSER, and only "HOME=/t" is added back below.
  for (char** variable = environ; *variable; ++variable) {
    std::string name = NameOf(*variable);
    bool changed = std::any_of(changes.begin(), changes.end(),
                               [&](const std::string& change) { return NameOf(change) == name; });
    if (!changed) result.push_back(*variable);
  }
  for (const std::string& change : changes)
    if (change.find('=') != std::string::npos) result.push_back(change);
  return result;
}

// An argv/envp-style array pointing into texts and ending in nullptr; it stays valid only while
// texts lives unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> args, ChildOptions options) {
  // pid_ stays -1, so started() is false.
  if (args.empty()) return;
  int output[2] = {-1, -1}, input[2] = {-1, -1};
  // O_CLOEXEC keeps the parent's ends out of the child; the dup2 file actions give the child
  // copies at fds 0 and 1, and dup2 does not carry the flag over.
  if (options.captureOutput && pipe2(output, O_CLOEXEC) != 0) return;
  if (options.inputPipe && pipe2(input, O_CLOEXEC) != 0) {
    // The second pipe failed, so both ends of the first are closed.
    if (output[0] >= 0) close(output[0]), close(output[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.inputPipe)
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (options.captureOutput) posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  std::vector<std::string> environment = Environment(options.environment);
  std::vector<char*> argv = Pointers(args), envp = Pointers(environment);
  int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copies of the child's ends; otherwise output_ would never reach end of
  // file, and closing input_ would not end the program's input.
  if (options.captureOutput) close(output[1]);
  if (options.inputPipe) close(input[0]);
  output_ = output[0];
  input_ = input[1];
  // When the spawn fails, started() is false, but the parent's pipe ends stay in input_ and
  // output_ for CloseInput and the destructor.
  if (rc != 0) pid_ = -1;
}

ChildProcess::~ChildProcess() {
  CloseInput();
  // Input is already closed here; a program not yet reaped gets SIGTERM and is then reaped.
  if (started() && !ended_) {
    Terminate();
    Wait();
  }
  if (output_ >= 0) close(output_);
}

std::string ChildProcess::ReadOutputUntil(const std::string& marker,
                                          std::chrono::milliseconds deadline) {
  std::string text;
  auto end = std::chrono::steady_clock::now() + deadline;
  // Ends when the marker is in text, or on deadline, poll failure, or end of file.
  while (output_ >= 0 && text.find(marker) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now()).count();
    pollfd readable = {output_, POLLIN, 0};
    // left is recomputed every round, so the deadline covers the whole call; e.g. with 3000 ms and
    // 1200 ms spent, poll waits at most 1800.
    if (left <= 0) break;
    int ready = poll(&readable, 1, static_cast<int>(left));
    // A signal interrupted poll; the loop tries again with the time that is left.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char byte;  // one at a time, so that nothing after the line is taken
    if (read(output_, &byte, 1) != 1) break;
    text.push_back(byte);
  }
  // The rest of the marker's line.
  while (output_ >= 0 && !text.empty() && text.back() != '\n' &&
         text.find(marker) != std::string::npos) {
    char byte;
    if (read(output_, &byte, 1) != 1) break;
    text.push_back(byte);
  }
  return text;
}

std::string ChildProcess::ReadAllOutput() {
  std::string text;
  char buffer[4096];
  ssize_t got;
  // Blocks until the program closes its standard output, usually when it exits.
  while (output_ >= 0 && (got = read(output_, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  return text;
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  // Repeated calls are harmless, because input_ is then -1.
  input_ = -1;
}

int ChildProcess::Wait() {
  if (!started()) return -1;
  if (!ended_) {
    int status = 0;
    // Retries only when a signal interrupted waitpid.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // E.g. exit(3) gives 3, and an end by SIGTERM gives -15.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    ended_ = true;
  }
  return status_;
}

void ChildProcess::Terminate() {
  // Only sends the signal; Wait still has to reap the program.
  if (started() && !ended_) kill(pid_, SIGTERM);
}

RunResult RunToEnd(std::vector<std::string> args, std::vector<std::string> environment) {
  ChildOptions options;
  options.environment = std::move(environment);
  options.captureOutput = true;
  ChildProcess child(std::move(args), options);
  RunResult result;
  // status stays -1 for a program that could not start.
  if (!child.started()) return result;
  // The output is read to its end before Wait, so a program that fills the pipe is not left
  // blocked while the parent waits for it.
  result.output = child.ReadAllOutput();
  result.status = child.Wait();
  return result;
}

}  // namespace testsupport
