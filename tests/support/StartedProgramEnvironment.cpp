/*
 * Starts /bin/sh through CreateProcessW with a command that writes `env -0` into a file in a
 * temporary folder, and waits up to kHangGuard for it. It then reads the file back and splits the
 * NUL-ended entries into a map by name.
 */
#include "StartedProgramEnvironment.h"

#include <windows.h>

#include <chrono>

#include "Files.h"
#include "HangGuard.h"
#include "TempFolder.h"

namespace testsupport {

std::map<std::string, std::string> StartedProgramEnvironment() {
  TempFolder temp;
  const std::string saved = temp.posix() + "/environment";
  // env -0 ends each entry with NUL, so values holding newlines stay whole.
  std::u16string commandLine = u"/bin/sh -c \"env -0 > '" + winapi::FromUtf8(saved) + u"'\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::map<std::string, std::string> variables;
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return variables;
  const auto deadline = std::chrono::milliseconds(kHangGuard).count();
  // The file is read after the wait whatever its result, and both handles are closed.
  WaitForSingleObject(info.hProcess, static_cast<DWORD>(deadline));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  const std::string all = ReadWholeFile(saved);
  // Only NUL-ended entries count, split at the first '=': "A=b=c" maps A to "b=c", an entry
  // without '=' gets an empty value, and a later duplicate overwrites.
  for (size_t start = 0, end; (end = all.find('\0', start)) != std::string::npos; start = end + 1) {
    std::string entry = all.substr(start, end - start);
    size_t equals = entry.find('=');
    variables[entry.substr(0, equals)] =
        equals == std::string::npos ? "" : entry.substr(equals + 1);
  }
  return variables;
}

}  // namespace testsupport
