// The texts the updater shows (blanks are U+0020 and belong to the texts).
#pragma once

#include <windows.h>

// A command line that cannot be split; the engine refused the package address.
inline constexpr WCHAR kConnectionText[] = u"     当前客户端连接存在异常，请稍后重试。需要协助，    请致电：4000000000。";
// The network probe failed, or aria2 reports the download failed.
inline constexpr WCHAR kNetworkText[] = u"  当前网络已断开，如需继续使用，请检查网络后，重新  登录";

// The status line "show".
inline constexpr WCHAR kStatusHandedOver[] = u"正在更新:";
inline constexpr WCHAR kStatusDownloading[] = u"正在更新";
inline constexpr WCHAR kStatusUnpacked[] = u"更新完成,即将重启";
// The package did not unpack: the installed client stays and is started again.
inline constexpr WCHAR kStatusUnpackFailed[] = u"更新失败,即将重启";
