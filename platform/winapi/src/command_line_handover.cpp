/*
 * Hands a Windows command line from a starting process to the program it starts, and rebuilds one
 * when none arrives. The starter calls EnvironmentForChild to put the text under
 * kCommandLineVariable. In the child, GetCommandLineW runs ProgramCommandLine once, which reads
 * argv from /proc/self/cmdline. It keeps the handed-over text only when
 * CommandLineMatchesArguments accepts it against that argv; otherwise it joins argv behind the
 * quoted executable path.
 */
#include "command_line_handover.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "process_environment.h"
#include "spawn.h"
#include "winapi/cmdline.h"
#include "winapi/paths.h"
#include "winapi/process.h"
#include "winapi/text.h"

namespace winapi {

const char kCommandLineVariable[] = "VELQUIN_COMMAND_LINE";

namespace {

std::string VariablePrefix() { return std::string(kCommandLineVariable) + "="; }

// argv as the kernel keeps it for this process.
std::vector<std::string> OwnArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> argv;
  size_t start = 0;
  // Takes each NUL-terminated word, so "app\0-v\0" gives {"app", "-v"}.
  for (size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
    argv.push_back(all.substr(start, end - start));
  return argv;
}

std::u16string OwnProgramPath() {
  char path[4096];
  // readlink writes no terminator, so the returned length bounds the view; on failure the program
  // path is empty.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? WindowsPath(std::string_view(path, static_cast<size_t>(length))) : u"";
}

std::u16string JoinedArguments(const std::vector<std::string>& argv) {
  // argv[0] is replaced by the executable's own path in Windows form, so /opt/app becomes
  // "Z:\opt\app" in quotes.
  std::u16string text = u"\"" + OwnProgramPath() + u"\"";
  for (size_t i = 1; i < argv.size(); ++i) text += u" " + QuoteArgument(FromUtf8(argv[i]));
  return text;
}

std::u16string ProgramCommandLine() {
  std::vector<std::string> argv = OwnArguments();
  std::optional<std::string> handedOver = EnvironmentValue(kCommandLineVariable);
  // An empty value counts as none; a value inherited by a program that was started with other
  // words fails the match and is dropped.
  if (handedOver && !handedOver->empty()) {
    std::u16string text = FromUtf8(*handedOver);
    if (CommandLineMatchesArguments(text, argv)) return text;
  }
  return JoinedArguments(argv);
}

}  // namespace

std::vector<std::string> EnvironmentForChild(const std::vector<std::string>& base,
                                             const std::u16string& commandLine) {
  const std::string prefix = VariablePrefix();
  std::vector<std::string> environment;
  for (const std::string& entry : base)
    if (entry.compare(0, prefix.size(), prefix) != 0) environment.push_back(entry);
  if (!commandLine.empty()) environment.push_back(prefix + ToUtf8(commandLine));
  return environment;
}

bool CommandLineMatchesArguments(const std::u16string& commandLine,
                                 const std::vector<std::string>& argv) {
  if (argv.empty() || SplitCommandLine(commandLine).empty()) return false;
  std::vector<SplitArgument> words = SplitArgumentsWithQuoting(ArgumentsText(commandLine));
  // The words stand for argv[1..], so there must be exactly one fewer of them than there are argv
  // entries.
  if (words.size() + 1 != argv.size()) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    // CreateProcessW hands a word over as NativeArgument, ShellExecuteW as
    // NativeParameter; the two differ only for a quoted word starting with "-".
    const std::string& given = argv[i + 1];
    if (given != NativeArgument(words[i].text) && given != NativeParameter(words[i])) return false;
  }
  return true;
}

}  // namespace winapi

LPWSTR GetCommandLineW() {
  // Built on the first call, thread-safely as a function-local static, and kept for the life of
  // the process, so the returned pointer stays valid.
  static std::u16string commandLine = winapi::ProgramCommandLine();
  return commandLine.data();
}
