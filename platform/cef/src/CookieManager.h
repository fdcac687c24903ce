// Cookie managers over WebKitCookieManager.
#pragma once

#include <string>

#include "include/cef_cookie.h"

typedef struct _WebKitCookieManager WebKitCookieManager;

namespace cef_layer {

class CookieManagerImpl : public CefCookieManager {
 public:
  explicit CookieManagerImpl(const CefString& path);
  ~CookieManagerImpl() override;

  // UI thread: the context's WebKit cookie manager that this one now
  // drives; its persistent cookies go to "cookies.sqlite" in folder.
  void Bind(WebKitCookieManager* manager, const std::string& folder);
  void Unbind();
  // The POSIX form of the path given at creation.
  const std::string& Folder() const { return folder_; }

  void SetSupportedSchemes(const std::vector<CefString>& schemes,
                           CefRefPtr<CefCompletionCallback> callback) override;
  bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override;
  bool VisitUrlCookies(const CefString& url, bool includeHttpOnly,
                       CefRefPtr<CefCookieVisitor> visitor) override;
  bool SetCookie(const CefString& url, const CefCookie& cookie,
                 CefRefPtr<CefSetCookieCallback> callback) override;
  bool DeleteCookies(const CefString& url, const CefString& cookie_name,
                     CefRefPtr<CefDeleteCookiesCallback> callback) override;
  bool SetStoragePath(const CefString& path, bool persist_session_cookies,
                      CefRefPtr<CefCompletionCallback> callback) override;
  bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override;
  CefString GetStoragePath() override { return path_; }

 private:
  bool Bound() const { return manager_ != nullptr; }

  CefString path_;
  std::string folder_;
  WebKitCookieManager* manager_ = nullptr;  // UI thread only
  IMPLEMENT_REFCOUNTING(CookieManagerImpl);
};

// The POSIX form of a folder given as a mapped Windows path or a POSIX path.
std::string FolderPath(const CefString& path);
// Makes the folder and its parents.
void MakeFolders(const std::string& folder);

}  // namespace cef_layer
