// Code-page conversions between UTF-16 and narrow text.
// The ANSI code page (CP_ACP, CP_THREAD_ACP) is 936 (GBK) unless the
// environment variable VELQUIN_ACP names another one (65001 for UTF-8).
#pragma once

#include <string>
#include <string_view>

#include "winapi/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                        LPWSTR wide, int wideCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, BOOL* usedDefaultChar);
UINT GetACP();

namespace winapi {

// The code page that CP_ACP and CP_THREAD_ACP stand for in this process.
UINT AnsiCodePage();

// Whole-text conversions. A character the target code page cannot hold
// becomes "?"; a byte sequence the source code page does not define becomes
// U+FFFD.
std::u16string Widen(std::string_view bytes, UINT codePage);
std::string Narrow(std::u16string_view text, UINT codePage);

inline std::u16string FromUtf8(std::string_view bytes) { return Widen(bytes, CP_UTF8); }
inline std::string ToUtf8(std::u16string_view text) { return Narrow(text, CP_UTF8); }
inline std::u16string FromAnsi(std::string_view bytes) { return Widen(bytes, CP_ACP); }
inline std::string ToAnsi(std::u16string_view text) { return Narrow(text, CP_ACP); }

// Length of a NUL-terminated UTF-16 text; 0 for a null pointer.
size_t WideLength(const WCHAR* text);

}  // namespace winapi
