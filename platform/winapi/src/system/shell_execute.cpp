#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <string>

#include "mapped_path.h"
#include "process_object.h"
#include "spawn.h"
#include "winapi/cmdline.h"
#include "winapi/errors.h"
#include "winapi/paths.h"
#include "winapi/shell.h"
#include "winapi/text.h"

namespace winapi {
namespace {

HINSTANCE ShellResult(int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

// "scheme:..." with a scheme of two or more characters (one would be a drive).
bool IsAddress(std::u16string_view text) {
  size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos || colon < 2) return false;
  auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (!isLetter(text[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    char16_t c = text[i];
    if (!isLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
      return false;
  }
  return true;
}

bool IsOpenVerb(LPCWSTR verb) {
  if (!verb || !*verb) return true;
  std::u16string lower;
  for (const WCHAR* p = verb; *p; ++p)
    lower.push_back(*p >= u'A' && *p <= u'Z' ? static_cast<char16_t>(*p - u'A' + u'a') : *p);
  return lower == u"open";
}

std::string Absolute(const std::string& posix) {
  if (!posix.empty() && posix[0] == '/') return posix;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return posix;
  return std::string(cwd) + "/" + posix;
}

int Start(StartRequest& request) {
  int error = 0;
  pid_t pid = StartProgram(request, error);
  if (pid < 0)
    return error == ENOENT ? SE_ERR_FNF : error == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_OOM;
  // Nobody waits for the program: the process object reaps it once ended.
  std::make_shared<ProcessObject>(pid, true);
  return 42;
}

// The desktop's opener for an address or an absolute path; neither can
// begin with "-", so the opener never takes it for an option.
int OpenWithDesktop(const std::string& target, const std::string& directory) {
  StartRequest request;
  request.program = FindOnPath("xdg-open");
  if (request.program.find('/') == std::string::npos) return SE_ERR_NOASSOC;
  request.args = {"xdg-open", target};
  request.directory = directory;
  request.quiet = true;
  return Start(request);
}

int Execute(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory) {
  if (!file || !*file) return SE_ERR_FNF;
  std::string workingFolder;
  if (directory && *directory) {
    struct stat info;
    if (!MapPathArgument(directory, workingFolder) || stat(workingFolder.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
      return SE_ERR_PNF;
  }
  if (IsAddress(file)) return OpenWithDesktop(ToUtf8(file), workingFolder);

  std::string path;
  if (!MapPathArgument(file, path)) return SE_ERR_PNF;
  if (path[0] != '/') {
    // Relative to the working folder; a bare name may also be a program on PATH.
    std::string local = workingFolder.empty() ? path : workingFolder + "/" + path;
    if (access(local.c_str(), F_OK) != 0 && path.find('/') == std::string::npos) {
      std::string found = FindOnPath(path);
      if (found.find('/') != std::string::npos) local = found;
    }
    path = Absolute(local);
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno == ENOTDIR ? SE_ERR_PNF : SE_ERR_FNF;
  if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
    return OpenWithDesktop(path, workingFolder);

  StartRequest request;
  request.program = path;
  request.args.push_back(path);
  // The command line Windows would build: the program quoted, then the parameters.
  request.commandLine = u"\"" + WindowsPath(path) + u"\"";
  if (parameters && *parameters) {
    request.commandLine += u" " + std::u16string(parameters);
    for (const SplitArgument& arg : SplitArgumentsWithQuoting(parameters))
      request.args.push_back(NativeParameter(arg));
  }
  request.directory = workingFolder;
  return Start(request);
}

}  // namespace
}  // namespace winapi

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT) {
  using namespace winapi;
  int result = IsOpenVerb(verb) ? Execute(file, parameters, directory) : SE_ERR_NOASSOC;
  SetLastError(result > 32 ? ERROR_SUCCESS
               : result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION
                                          : static_cast<DWORD>(result));
  return ShellResult(result);
}
