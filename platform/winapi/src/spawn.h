// Starting a program by fork/exec with an argument vector, shared by
// CreateProcessW, ShellExecuteW and the helpers that ask desktop tools.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "winapi/cmdline.h"

namespace winapi {

struct StartRequest {
  std::string program;                                     // the file to run
  std::vector<std::string> args;                           // argv, argv[0] included
  const std::vector<std::string>* environment = nullptr;   // null: inherit ours
  std::string directory;                                   // empty: inherit ours
  bool quiet = false;      // standard output and error go to /dev/null
  int outputFd = -1;       // standard output goes here, standard error to /dev/null
  // The Windows command line the program was started with, handed over so a
  // program of ours gets it back whole (GetCommandLineW); empty for none.
  std::u16string commandLine;
};

// Returns the child's pid, or -1 with the errno of the failed start (also
// of a failed exec, which the child reports back) in error.
pid_t StartProgram(const StartRequest& request, int& error);

// The program file for a bare name, looked up on PATH as a shell would.
std::string FindOnPath(const std::string& name);

// An argument handed to a native program: a mapped-drive path, alone or
// after the "=" of an option, goes over in POSIX form.
std::string NativeArgument(const std::u16string& arg);

// A parameter handed over by ShellExecuteW: as NativeArgument, but a word
// that begins with "-" inside quotes goes over as "./-...", so that no
// program takes it for an option.
std::string NativeParameter(const SplitArgument& arg);

}  // namespace winapi
