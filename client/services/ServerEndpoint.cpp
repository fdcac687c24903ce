/*
 * Builds the courseware server's URLs from a base URL and push host fixed by the build, and makes
 * blocking calls through HttpGet and HttpPost. Replies are read as UTF-8 and returned as wide
 * text. Each parameter has its own encoding. Transfer result codes are dropped, so a failed call
 * shows only as an empty or partial reply. ServicesEndpoint shares one instance.
 */
#include "ServerEndpoint.h"

#include <windows.h>

#include "HttpClient.h"
#include "base64encoder.h"

#if !defined(VELQUIN_SERVER_BASE) || !defined(VELQUIN_PUSH_HOST)
#error "VELQUIN_SERVER_BASE and VELQUIN_PUSH_HOST must be set by the build"
#endif

using DuiLib::CDuiString;

// These paths are appended to the base URL, either by the calls below or through MakeServerUrl.
const char kLoginPath[] = "/prepare/tarskmanager!login.action";
const char kClientUpdatePath[] = "/prepare/tarskmanager!getClientUpdate.action";
const char kCanWeUpdatePath[] = "/prepare/bind!canWeUpdate.action";
const char kNoticePath[] = "/prepare/tarskmanager!getNotice.action";
const char kBookPackagePath[] = "/prepare/tarskmanager!getUpdateUrl.action";
const char kSelectSchoolPagePath[] = "/prepare/tarskmanager!selectSchool.action";
const char kRegisterPagePath[] = "/prepare/tarskmanager!register.action";
const char kForgetPasswordPagePath[] = "/quizlore/teacher/user!forgetPwdPage.action?flag=1";
const char kAutoLoginPagePath[] = "/prepare/bind!gotoAutoLogin.action";

namespace {

// NarrowChs uses this code page whatever the thread's own is.
const UINT kChsCodePage = 936;

// A character the thread's ANSI code page lacks comes out as its replacement.
std::string ToThreadAnsi(const CDuiString& text) {
  return winapi::Narrow(text.str(), CP_THREAD_ACP);
}

// The text is read as UTF-8; the paths and base URL convert unchanged when they are ASCII.
CDuiString WideText(const std::string& text) { return CDuiString(winapi::FromUtf8(text)); }

}  // namespace

ServerEndpoint::ServerEndpoint() : ServerEndpoint(VELQUIN_SERVER_BASE, VELQUIN_PUSH_HOST) {}

// The base URL is kept both narrow, for the request URLs, and wide, for the page URLs built in
// wide text.
ServerEndpoint::ServerEndpoint(const std::string& baseUrl, const std::string& socketHost)
    : baseUrl(baseUrl), baseUrlW(WideText(baseUrl)), socketHost(socketHost),
      socketPort(kPushServicePort) {}

CDuiString ServerEndpoint::Login(const CDuiString& userName, const CDuiString& password,
                                 const CDuiString& subject) const {
  // The name travels as UTF-8, the password in the ANSI code page; both
  // percent-encoded so that "+", "&" and blanks survive the query.
  std::string url = baseUrl;
  url += kLoginPath;
  url += "?userName=" + UrlEncode(AnsiToUtf8(ToThreadAnsi(userName)));
  url += "&password=" + UrlEncode(ToThreadAnsi(password));
  url += "&subject=" + ToThreadAnsi(subject);
  std::string reply;
  // The POST has an empty body and carries everything in the query.
  HttpPost(url, std::string(), reply, kServerCallTimeoutSeconds);
  return Utf8ToWide(reply);
}

CDuiString ServerEndpoint::QueryClientUpdate(const CDuiString& version) const {
  std::string url = baseUrl + kClientUpdatePath + "?clientVer=" + ToThreadAnsi(version);
  std::string reply;
  HttpPost(url, std::string(), reply, kServerCallTimeoutSeconds);
  return Utf8ToWide(reply);
}

bool ServerEndpoint::CanWeUpdate() const {
  std::string reply;
  HttpGet(baseUrl + kCanWeUpdatePath, reply, kServerCallTimeoutSeconds);
  // Any "true" in the reply counts as consent, and a failed call gives false.
  return reply.find("true") != std::string::npos;
}

CDuiString ServerEndpoint::GetNotice(const CDuiString& userId) const {
  std::string url = baseUrl + kNoticePath + "?userId=" + ToThreadAnsi(userId);
  std::string reply;
  HttpGet(url, reply, kServerCallTimeoutSeconds);
  CDuiString notice = Utf8ToWide(reply);
  // The server's HTML error pages carry the W3C doctype.
  if (notice.Find(u"W3C") >= 0) return CDuiString();
  return notice;
}

// The book name is joined as it is, and the whole URL is narrowed to kChsCodePage rather than the
// thread's code page.
std::string ServerEndpoint::BookPackageRequestUrl(const CDuiString& bookName) const {
  CDuiString url = baseUrlW;
  url += WideText(kBookPackagePath);
  url += u"?bookName=";
  url += bookName;
  return NarrowChs(url);
}

std::string ServerEndpoint::SelectSchoolPageUrl(const CDuiString& userId) const {
  CDuiString url = baseUrlW;
  url += WideText(kSelectSchoolPagePath);
  url += u"?userId=";
  url += userId;
  return ToThreadAnsi(url);
}

// No separator is added, so the path must begin with "/".
std::string ServerEndpoint::MakeServerUrl(const char* path) const { return baseUrl + path; }

CDuiString ServerEndpoint::AutoLoginPageUrl(const CDuiString& userId,
                                            const CDuiString& courseInfo) const {
  CDuiString url = baseUrlW;
  url += WideText(kAutoLoginPagePath);
  url += u"?userId=";
  url += userId;
  url += u"&courseInfo=";
  url += courseInfo;
  return url;
}

// The instance is built once, on the first call, from the build's addresses.
const ServerEndpoint& ServicesEndpoint() {
  static const ServerEndpoint endpoint;
  return endpoint;
}

CDuiString GetNotice(const CDuiString& userId) { return ServicesEndpoint().GetNotice(userId); }

std::string NarrowChs(const CDuiString& text) { return winapi::Narrow(text.str(), kChsCodePage); }
