// The texts the client shows, in one place (blanks and tabs belong to the
// texts). The edition titles are with the editions (Editions.cpp); the
// window titles that other programs look for stay with their windows.
#pragma once

#include <windows.h>

// What the server's sign-in reply holds: success, or the refusals that have
// a text of their own.
inline constexpr WCHAR kSignInSuccessReply[] = u"\"success\":true";
inline constexpr WCHAR kUnknownUserReply[] = u"用户不存在";
inline constexpr WCHAR kWrongPasswordReply[] = u"密码错误";

// Toasts and boxes of more than one window.
// No network: a sign-in, a page or a download cannot start.
inline constexpr WCHAR kNoNetworkText[] = u"网络连接不可用，请稍后再试";
// The server answered a sign-in with neither success nor a known refusal,
// or the push connection failed.
inline constexpr WCHAR kConnectionProblemText[] =
    u"当前客户端连接存在异常，请稍后重试。需要协助，请致电：4000000000。";

// The program folder's path is too long for the files the client keeps in
// it: shown at start (the program then ends) and at a book's download.
inline constexpr WCHAR kProgramFolderTooLongText[] =
    u"程序所在文件夹的路径太长，请将程序安装到路径较短的文件夹。";

// The sign-in window.
inline constexpr WCHAR kEmptyFieldsText[] = u"用户名或密码不能为空";
inline constexpr WCHAR kUnknownUserText[] = u"用户名不存在，请检查用户名是否正确";
inline constexpr WCHAR kWrongPasswordText[] = u"密码错误，请检查密码是否正确";

// The main window: update offer at start, push connection and sign-out.
inline constexpr WCHAR kClientUpdateOfferText[] =
    u"检测到最新版本，升级全新体验。建议退出杀毒软件和防火墙后，点击“确定”开始更新。";
inline constexpr WCHAR kNetworkDownText[] =
    u"当前网络已断开，如需继续使用，请检查网络后，重新登录。";
inline constexpr WCHAR kSignOutQuestion[] = u"请确认是否退出当前账号，并重新登录。";
inline constexpr WCHAR kForcedSignOutText[] =
    u"您的账号在另一地点登录，您被迫下线。\t\t\t\t\t\t\t"
    u"如果这不是您本人的操作，那么您的密码很可能已经泄露，建议您修改密码后，重新登录。";

// The book grid.
inline constexpr WCHAR kNoticeTitle[] = u"消息";
// The notice button's text while the server has no notice.
inline constexpr WCHAR kWelcomeText[] =
    u"亲爱的老师：\n\n    您好，欢迎使用多媒体教学软件。\n\n    此教学软件为多地教研专家联合编审；"
    u"深入解读教材课标，精心课\t\t\t\t\t\t程设计，结合一线教师实际课堂场景；专业团队打造的多媒体教"
    u"学软件，"
    u"直接就能上课。\n\n    售后服务问题欢迎致电4000000000。";
inline constexpr WCHAR kBookUpdateOfferText[] =
    u"发现内容更新，建议重新缓存本地内容，点击确定后开始更新。";
inline constexpr WCHAR kOfflineNotCachedText[] = u"当前断网状态，此书没有缓存内容";
inline constexpr WCHAR kHintTitle[] = u"提示";
inline constexpr WCHAR kDiskFullText[] = u"磁盘空间不足";
inline constexpr WCHAR kUnpackFailedText[] = u"课件解压失败，请重新下载";
