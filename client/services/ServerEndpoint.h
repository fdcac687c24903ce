// The courseware server's settings and its calls. The settings are fixed by
// the build; every unit that reaches the server keeps its own instance.
#pragma once

#include <string>

#include <dui/UIString.h>

// Paths of the server's actions, appended to the base address.
extern const char kLoginPath[];
extern const char kClientUpdatePath[];
extern const char kCanWeUpdatePath[];
extern const char kNoticePath[];
extern const char kBookPackagePath[];
extern const char kSelectSchoolPagePath[];
extern const char kRegisterPagePath[];
extern const char kForgetPasswordPagePath[];
extern const char kAutoLoginPagePath[];

constexpr int kPushServicePort = 8888;
// Time-outs of the ordinary calls and of the book-package address call.
constexpr int kServerCallTimeoutSeconds = 2;
constexpr int kBookPackageTimeoutSeconds = 200;

class ServerEndpoint {
 public:
  // The build's server settings.
  ServerEndpoint();
  // Another server, for a client of a server that is not the build's.
  ServerEndpoint(const std::string& baseUrl, const std::string& socketHost);

  std::string baseUrl;          // "http://host[:port]", no trailing slash
  DuiLib::CDuiString baseUrlW;  // the same, UTF-16
  std::string socketHost;       // push service, dotted IPv4
  int socketPort;

  // Sign-in: the reply text, empty when nothing arrived.
  DuiLib::CDuiString Login(const DuiLib::CDuiString& userName, const DuiLib::CDuiString& password,
                           const DuiLib::CDuiString& subject) const;
  // Newest client version: "null" somewhere when there is none.
  DuiLib::CDuiString QueryClientUpdate(const DuiLib::CDuiString& version) const;
  // True when the server's answer holds "true".
  bool CanWeUpdate() const;
  // The current notice; empty for the server's HTML error pages.
  DuiLib::CDuiString GetNotice(const DuiLib::CDuiString& userId) const;

  // Addresses of the book package request and of the pages.
  std::string BookPackageRequestUrl(const DuiLib::CDuiString& bookName) const;
  std::string SelectSchoolPageUrl(const DuiLib::CDuiString& userId) const;
  std::string MakeServerUrl(const char* path) const;
  DuiLib::CDuiString AutoLoginPageUrl(const DuiLib::CDuiString& userId,
                                      const DuiLib::CDuiString& courseInfo) const;
};

// The services' own instance of the build's settings (used for notices).
const ServerEndpoint& ServicesEndpoint();

// The current notice from the build's server.
DuiLib::CDuiString GetNotice(const DuiLib::CDuiString& userId);

// Narrow text on the locale "CHS" (Simplified Chinese, code page 936), the
// conversion of URLs and archive paths.
std::string NarrowChs(const DuiLib::CDuiString& text);
