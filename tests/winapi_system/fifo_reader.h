// Collects what a started program writes into a named pipe, so a test waits
// for the program's report instead of sleeping.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

class FifoReader {
 public:
  explicit FifoReader(std::string path) : path_(std::move(path)) { mkfifo(path_.c_str(), 0600); }
  ~FifoReader() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

  // Everything one writer wrote, up to its closing; "<timeout>" after
  // timeoutMs without progress.
  std::string ReadAll(int timeoutMs = 10000) {
    // A writer blocks until this end is open, and a freshly opened pipe
    // that never had a writer does not report a hang-up: the first wake-up
    // is the writer's.
    int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string text;
    for (;;) {
      pollfd readable{fd, POLLIN, 0};
      if (poll(&readable, 1, timeoutMs) <= 0) {
        text = "<timeout>";
        break;
      }
      char chunk[4096];
      ssize_t got = read(fd, chunk, sizeof chunk);
      if (got <= 0) break;
      text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return text;
  }

  // The lines of ReadAll.
  std::vector<std::string> ReadLines(int timeoutMs = 10000) {
    std::vector<std::string> lines;
    std::string text = ReadAll(timeoutMs), line;
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line.push_back(c);
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }

 private:
  std::string path_;
};
