// A program of ours started by CreateProcessW or ShellExecuteW gets its exact
// command-line text back, although exec hands over argument words only: the
// starter puts the text into the child's environment, and the child takes it
// only when it splits into the very words it was started with.
#pragma once

#include <string>
#include <vector>

namespace winapi {

extern const char kCommandLineVariable[];

// The environment for a started program: `base` without any handed-over text,
// plus commandLine when it is not empty.
std::vector<std::string> EnvironmentForChild(const std::vector<std::string>& base,
                                             const std::u16string& commandLine);

// True when the text, split by the Windows rules and converted as a starter
// converts arguments, gives exactly argv[1..] (argv[0] is not compared).
bool CommandLineMatchesArguments(const std::u16string& commandLine,
                                 const std::vector<std::string>& argv);

}  // namespace winapi
