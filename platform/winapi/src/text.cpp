/*
 * Converts between Windows code pages and UTF-16 with iconv. Pseudo code pages such as CP_ACP
 * resolve to one process-wide code page taken from the VELQUIN_ACP environment variable, else 936.
 * Each code page maps to an iconv encoding name, and converters are cached per thread and reset
 * before each use. WidenImpl and NarrowImpl convert in fixed chunks and put a replacement in place
 * of what cannot be converted, so only an unusable code page makes them fail; the Windows entry
 * points add argument checks, size queries and buffer limits on top.
 */
#include "winapi/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "winapi/errors.h"

namespace {

const char16_t kReplacement = 0xFFFD;

// CP_THREAD_ACP, CP_OEMCP and CP_MACCP all share the one ANSI code page here.
UINT ResolveCodePage(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_OEMCP ||
      codePage == CP_MACCP)
    return winapi::AnsiCodePage();
  return codePage;
}

std::string IconvName(UINT codePage) {
  switch (codePage) {
    case CP_UTF8: return "UTF-8";
    case 936: return "CP936";
    case 54936: return "GB18030";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    // Any other number goes to iconv as "CP" plus the number, so 1252 becomes "CP1252"; iconv_open
    // fails for a name it does not know.
    default: return "CP" + std::to_string(codePage);
  }
}

// One cached converter per direction and code page and thread: iconv_t
// carries shift state and must not be shared between threads.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as (iconv_t)-1, not as null.
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() {
    // The all-null call returns the converter to its initial shift state, so a sequence cut off in
    // an earlier conversion does not carry into this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

Converter* GetConverter(UINT codePage, bool toWide) {
  // A failed iconv_open is cached too, so an unusable code page yields null each time without
  // another open.
  thread_local std::map<std::pair<UINT, bool>, std::unique_ptr<Converter>> cache;
  auto key = std::make_pair(codePage, toWide);
  auto it = cache.find(key);
  if (it == cache.end()) {
    std::string name = IconvName(codePage);
    auto converter = toWide ? std::make_unique<Converter>("UTF-16LE", name)
                            : std::make_unique<Converter>(name, "UTF-16LE");
    it = cache.emplace(key, std::move(converter)).first;
  }
  return it->second->valid() ? it->second.get() : nullptr;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool WidenImpl(std::string_view bytes, UINT codePage, std::u16string& out) {
  Converter* converter = GetConverter(codePage, true);
  if (!converter) return false;
  iconv_t cd = converter->get();
  out.clear();
  out.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char16_t chunk[256];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(chunk);
    size_t outLeft = sizeof(chunk);
    // iconv stops with E2BIG when the chunk is full; whatever it wrote is appended before the loop
    // decides how to go on.
    size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk, (sizeof(chunk) - outLeft) / sizeof(char16_t));
    // A return other than -1 means all input was consumed, and the loop ends on inLeft == 0.
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // An undefined or cut-off sequence: one replacement for its first byte.
    out.push_back(kReplacement);
    ++in;
    --inLeft;
    // Example: "A" followed by byte 0xFF in code page 20127 gives "A" and U+FFFD, and conversion
    // resumes after the bad byte with a clean state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

bool NarrowImpl(std::u16string_view text, UINT codePage, char defaultChar, bool* usedDefault,
                std::string& out) {
  Converter* converter = GetConverter(codePage, false);
  if (!converter) return false;
  iconv_t cd = converter->get();
  out.clear();
  out.reserve(text.size() * 2);
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  size_t inLeft = text.size() * sizeof(char16_t);
  char chunk[512];
  while (inLeft > 0) {
    char* outPtr = chunk;
    size_t outLeft = sizeof(chunk);
    size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk, sizeof(chunk) - outLeft);
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // A character the code page cannot hold (or a lone surrogate): skip the
    // whole character and put the default character in its place.
    const char16_t* unit = reinterpret_cast<const char16_t*>(in);
    size_t units = 1;
    // A valid pair is skipped as one character, so it costs one default character rather than two.
    if (inLeft >= 4 && IsHighSurrogate(unit[0]) && IsLowSurrogate(unit[1])) units = 2;
    // For UTF-8 a fixed byte sequence is written and usedDefault is left alone;
    // WideCharToMultiByte refuses both default arguments for UTF-8.
    if (codePage == CP_UTF8) {
      out.append("\xEF\xBF\xBD");
    } else {
      out.push_back(defaultChar);
      if (usedDefault) *usedDefault = true;
    }
    in += units * sizeof(char16_t);
    inLeft -= std::min(inLeft, units * sizeof(char16_t));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

}  // namespace

namespace winapi {

UINT AnsiCodePage() {
  // Read once per process: "1252" gives 1252, while "0", "70000" or text without leading digits
  // falls back to 936.
  static const UINT codePage = [] {
    const char* value = std::getenv("VELQUIN_ACP");
    if (value && *value) {
      long parsed = std::strtol(value, nullptr, 10);
      if (parsed > 0 && parsed < 65536) return static_cast<UINT>(parsed);
    }
    return 936u;
  }();
  return codePage;
}

std::u16string Widen(std::string_view bytes, UINT codePage) {
  std::u16string out;
  // An unusable code page gives an empty result, the same as empty input.
  if (!WidenImpl(bytes, ResolveCodePage(codePage), out)) out.clear();
  return out;
}

std::string Narrow(std::u16string_view text, UINT codePage) {
  std::string out;
  if (!NarrowImpl(text, ResolveCodePage(codePage), '?', nullptr, out)) out.clear();
  return out;
}

size_t WideLength(const WCHAR* text) {
  // Null counts as empty.
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace winapi

UINT GetACP() { return winapi::AnsiCodePage(); }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wide, int wideCount) {
  if (!multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
      (wideCount > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted as well, so the count includes it: "ab" gives 3 units.
  size_t length = multiByteCount == -1 ? std::strlen(multiByte) + 1
                                       : static_cast<size_t>(multiByteCount);
  std::u16string converted;
  if (!WidenImpl(std::string_view(multiByte, length), ResolveCodePage(codePage), converted)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Any U+FFFD in the result fails the call under MB_ERR_INVALID_CHARS.
  if ((flags & MB_ERR_INVALID_CHARS) && converted.find(kReplacement) != std::u16string::npos) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // A wideCount of 0 is a size query: the needed count is returned and nothing is written.
  if (wideCount == 0) return static_cast<int>(converted.size());
  if (converted.size() > static_cast<size_t>(wideCount)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The output is terminated only when the counted input included a terminator.
  std::memcpy(wide, converted.data(), converted.size() * sizeof(char16_t));
  return static_cast<int>(converted.size());
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR wide, int wideCount,
                        LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                        BOOL* usedDefaultChar) {
  if (!wide || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
      (multiByteCount > 0 && !multiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT resolved = ResolveCodePage(codePage);
  if (resolved == CP_UTF8 && (defaultChar || usedDefaultChar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = wideCount == -1 ? winapi::WideLength(wide) + 1 : static_cast<size_t>(wideCount);
  bool usedDefault = false;
  std::string converted;
  // Only the first byte of defaultChar is used, and '?' when it is null.
  if (!NarrowImpl(std::u16string_view(wide, length), resolved, defaultChar ? *defaultChar : '?',
                  &usedDefault, converted)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Set on size queries too.
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  if (multiByteCount == 0) return static_cast<int>(converted.size());
  if (converted.size() > static_cast<size_t>(multiByteCount)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(multiByte, converted.data(), converted.size());
  return static_cast<int>(converted.size());
}
