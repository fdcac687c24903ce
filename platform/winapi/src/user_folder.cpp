/*
 * Finds a folder where this user's processes can meet. UserPrivateFolder tries $XDG_RUNTIME_DIR
 * first and uses it only if IsPrivateFolder accepts it; otherwise it falls back to CacheFolder. In
 * either case the named subfolder is created by MakePrivateFolder and kept only if it passes the
 * same check. Each refusal is reported to the debug output after the caller's label, and an empty
 * string means there is no folder.
 */
#include "user_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "winapi/debug.h"
#include "winapi/text.h"

namespace winapi {
namespace {

bool IsPrivateFolder(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a symbolic link fails S_ISDIR. The folder must also belong to
  // this user and have no group or other permission bits: for example, 0700 passes and 0755 fails.
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

void Report(const std::string& label, const std::string& what) {
  OutputDebugStringW(FromUtf8(label + ": " + what + "\n").c_str());
}

void ReportRefusedFolder(const std::string& label, const std::string& path) {
  Report(label, "refused " + path + " (not a folder private to this user)");
}

// The folder at path, made private to this user; empty when it is not.
std::string MakePrivateFolder(const std::string& path, const std::string& label) {
  // The mkdir result is ignored because a folder that already exists is acceptable; the check
  // below decides whether what is there can be used.
  mkdir(path.c_str(), 0700);
  if (IsPrivateFolder(path)) return path;
  ReportRefusedFolder(label, path);
  return std::string();
}

// The user's cache folder; others cannot create folders there first, as
// they can in /tmp.
std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string folder;
  if (cache && *cache == '/')
    folder = cache;
  else if (home && *home == '/')
    folder = std::string(home) + "/.cache";
  if (!folder.empty()) mkdir(folder.c_str(), 0700);
  return folder;
}

}  // namespace

std::string UserPrivateFolder(const std::string& name, const std::string& label) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') {
    if (IsPrivateFolder(runtime))
      return MakePrivateFolder(std::string(runtime) + "/" + name, label);
    ReportRefusedFolder(label, runtime);
  }
  std::string cache = CacheFolder();
  if (cache.empty()) {
    Report(label, "off, no runtime, cache or home folder");
    return cache;
  }
  return MakePrivateFolder(cache + "/" + name, label);
}

}  // namespace winapi
