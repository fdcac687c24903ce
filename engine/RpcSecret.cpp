#include "RpcSecret.h"

#include <cerrno>
#include <cstdio>

#include <windows.h>

namespace {

constexpr size_t kSecretBytes = 24;

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The whole file, and whether anyone but its owner may read or write it
// (when `shared` is given); ERROR_SUCCESS or why it could not be read. A
// read that fails partway gives no text: what came before is not the file.
DWORD ReadConf(const std::u16string& path, std::string& text, bool* shared = nullptr) {
  FILE* file = _wfopen(path.c_str(), u"rb");
  if (!file) return winapi::ErrorFromErrno(errno);
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  DWORD result = ERROR_SUCCESS;
  struct _stat status;
  if (std::ferror(file)) {
    text.clear();
    result = ERROR_READ_FAULT;
  } else if (shared) {
    *shared = _fstat(_fileno(file), &status) != 0 || (status.st_mode & 077) != 0;
  }
  std::fclose(file);
  return result;
}

// Whether the line (without its line end) sets the secret.
bool SetsSecret(const std::string& line) {
  std::string trimmed = Trimmed(line);
  size_t equals = trimmed.find('=');
  return equals != std::string::npos && Trimmed(trimmed.substr(0, equals)) == "rpc-secret";
}

// Calls `line` with each line of the text, without its line end.
template <typename LineFunction>
void ForEachLine(const std::string& text, LineFunction line) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    line(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string SecretIn(const std::string& conf) {
  std::string secret;
  ForEachLine(conf, [&](const std::string& line) {
    if (SetsSecret(line)) secret = Trimmed(line.substr(line.find('=') + 1));
  });
  return secret;
}

// The configuration with its other lines as they were and `secret` as its
// one secret, on a line of its own at the end.
std::string WithSecret(const std::string& conf, const std::string& secret) {
  std::string kept;
  ForEachLine(conf, [&](const std::string& line) {
    if (!SetsSecret(line)) kept += line + "\n";
  });
  return kept + "rpc-secret=" + secret + "\n";
}

bool MakeSecret(std::string& secret) {
  BYTE bytes[kSecretBytes];
  if (!RtlGenRandom(bytes, sizeof bytes)) return false;
  const char* digits = "0123456789abcdef";
  secret.clear();
  for (BYTE b : bytes) {
    secret += digits[b >> 4];
    secret += digits[b & 15];
  }
  SecureZeroMemory(bytes, sizeof bytes);
  return true;
}

// Writes the text beside the file, readable and writable by its owner only,
// and renames it into place: aria2 never reads half a file, and the secret
// is never open to others, not even for a moment.
DWORD ReplaceConf(const std::u16string& path, const std::string& text) {
  std::u16string temporary = path + u".new";
  _wunlink(temporary.c_str());
  int fd;
  errno_t opened = _wsopen_s(&fd, temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                             _SH_DENYRW, _S_IREAD | _S_IWRITE);
  if (opened != 0) return winapi::ErrorFromErrno(opened);
  unsigned int size = static_cast<unsigned int>(text.size());
  bool written = _write(fd, text.data(), size) == static_cast<int>(size);
  written = _close(fd) == 0 && written;
  DWORD result = ERROR_SUCCESS;
  if (!written)
    result = ERROR_WRITE_FAULT;
  else if (!MoveFileExW(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    result = GetLastError();
  if (result != ERROR_SUCCESS) _wunlink(temporary.c_str());
  return result;
}

// A program folder deep in the file system puts aria2.conf past MAX_PATH,
// where aria2 still reads it: the verbatim form of the whole path reaches it.
std::u16string Reachable(const std::u16string& path) {
  const bool absolute = path.size() > 2 && path[1] == u':' && path[2] == u'\\';
  return path.size() >= MAX_PATH && absolute ? u"\\\\?\\" + path : path;
}

}  // namespace

std::string ReadRpcSecret(const std::u16string& confPath) {
  std::string conf;
  ReadConf(Reachable(confPath), conf);
  return SecretIn(conf);
}

DWORD InstallRpcSecret(const std::u16string& confPath, std::string& secret) {
  const std::u16string path = Reachable(confPath);
  secret.clear();
  std::string conf;
  bool shared = true;
  DWORD result = ReadConf(path, conf, &shared);
  if (result != ERROR_SUCCESS) return result;
  std::string found = SecretIn(conf);
  if (!found.empty() && !shared) {
    secret = found;
    return ERROR_SUCCESS;
  }
  // A secret that others could read or change (a file copied from a share,
  // say) may be known to them: it is replaced as a missing one is made.
  std::string made;
  if (!MakeSecret(made)) return ERROR_INVALID_FUNCTION;
  result = ReplaceConf(path, WithSecret(conf, made));
  if (result == ERROR_SUCCESS) secret = made;
  return result;
}
