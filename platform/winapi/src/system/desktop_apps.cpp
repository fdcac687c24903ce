/*
 * Answers desktop questions by running helper programs and reading desktop files. RunForOutput
 * starts a program with its standard output on a pipe and collects that output before a deadline.
 * DefaultBrowserDesktopId uses it to ask xdg-settings for the browser's desktop file id.
 * DesktopFileCommand looks that id up in each data folder's applications subfolder, reads the Exec
 * key of the [Desktop Entry] group and splits it into words.
 */
#include "desktop_apps.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "spawn.h"
#include "winapi/timing.h"

namespace winapi {
namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // Unset and empty variables both give the fallback.
  return value && *value ? value : fallback;
}

// The user's data home comes first, so its desktop files shadow the system ones, because
// DesktopFileCommand stops at the first folder that has the file. Empty list entries are skipped:
// "a::b" gives "a" and "b".
std::vector<std::string> DataDirs() {
  std::vector<std::string> dirs;
  const char* home = std::getenv("HOME");
  std::string dataHome = EnvOr("XDG_DATA_HOME", home ? std::string(home) + "/.local/share" : "");
  if (!dataHome.empty()) dirs.push_back(dataHome);
  std::string list = EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  size_t start = 0;
  // Using <= lets the text after the last colon be handled; "a:" ends with start at size + 1 and
  // adds nothing more.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) dirs.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

// The Exec value split into words by the desktop file rules: blanks
// separate, double quotes group, and inside quotes a backslash escapes
// '"', '`', '$' and '\'. The value itself has had the general string
// escapes ("\\" for one backslash) undone first.
std::vector<std::string> SplitExec(const std::string& raw) {
  std::string value;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept literally.
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      value.push_back(raw[i]);
      continue;
    }
    switch (char next = raw[++i]) {
      case 's': value.push_back(' '); break;
      case 't': value.push_back('\t'); break;
      case 'n': value.push_back('\n'); break;
      case 'r': value.push_back('\r'); break;
      case '\\': value.push_back('\\'); break;
      // Unknown escapes keep their backslash, so the quoting pass below still sees sequences such
      // as \" and \$.
      default: value.push_back('\\'); value.push_back(next);
    }
  }
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < value.size()) {
        word.push_back(value[++i]);
      } else {
        word.push_back(c);
      }
    } else if (c == '"') {
      // An opening quote starts a word, so "" yields one empty word and a"b c" yields the single
      // word "ab c".
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Only lines inside the [Desktop Entry] group count. The key must be exactly Exec with optional
// blanks before '=', so "ExecX=" is skipped. The first such line decides, and an empty value
// returns false.
bool ReadExecLine(const std::string& file, std::string& exec) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  bool inEntry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      inEntry = Trim(line) == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.compare(0, 4, "Exec") != 0) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || Trim(line.substr(4, eq - 4)) != "") continue;
    exec = Trim(line.substr(eq + 1));
    return !exec.empty();
  }
  return false;
}

}  // namespace

bool RunForOutput(const std::vector<std::string>& args, int timeoutMs, std::string& output) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  StartRequest request;
  request.program = FindOnPath(args.at(0));
  request.args = args;
  request.outputFd = pipeFds[1];
  int error = 0;
  pid_t pid = StartProgram(request, error);
  // The parent's write end is closed at once, so read returns 0 when the child side closes the
  // pipe. Otherwise the loop would wait until the deadline.
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return false;
  }
  output.clear();
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  bool timedOut = false;
  for (;;) {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      timedOut = true;
      break;
    }
    pollfd readable{pipeFds[0], POLLIN, 0};
    // The remaining time is at most timeoutMs, so it fits in an int.
    int ready = poll(&readable, 1, static_cast<int>(deadline - now));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = true;
      break;
    }
    char chunk[4096];
    ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 is end of output and a non-EINTR error also stops reading; both still reach
    // waitpid.
    if (got <= 0) break;
    output.append(chunk, static_cast<size_t>(got));
  }
  close(pipeFds[0]);
  // A child still running at the deadline is killed, and waitpid then reaps it in every case.
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Success needs a normal exit with status 0 inside the deadline; output keeps what arrived even
  // on failure.
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string DefaultBrowserDesktopId() {
  std::string output;
  if (!RunForOutput({"xdg-settings", "get", "default-web-browser"}, 5000, output)) return {};
  std::string id = Trim(output);
  // One desktop file id, nothing that could name a path.
  const std::string suffix = ".desktop";
  // The id must end in ".desktop" with something before it and contain no slash, backslash or
  // newline: "web.desktop" passes, while ".desktop" and "../x.desktop" fail.
  if (id.size() <= suffix.size() || id.compare(id.size() - suffix.size(), suffix.size(), suffix) != 0 ||
      id.find_first_of("/\\\n") != std::string::npos)
    return {};
  return id;
}

bool DesktopFileCommand(const std::string& desktopId, std::vector<std::string>& words) {
  // Rejecting an empty id, any slash and a leading dot keeps the lookup inside each applications
  // folder.
  if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId[0] == '.')
    return false;
  for (const std::string& dir : DataDirs()) {
    std::string exec;
    // A missing file or one without an Exec line moves on to the next folder. The first file with
    // an Exec line decides, even if it splits into no words.
    if (!ReadExecLine(dir + "/applications/" + desktopId, exec)) continue;
    words = SplitExec(exec);
    return !words.empty();
  }
  return false;
}

}  // namespace winapi
