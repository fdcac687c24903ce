// Cookies of a request context. A manager made with a path keeps the
// context's persistent cookies in the SQLite file "cookies.sqlite" there;
// session cookies live in memory only. Operations run on the browser's UI
// thread; the callbacks come there.
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_callback.h"

class CefCookieVisitor : public virtual CefBaseRefCounted {
 public:
  // Once per cookie; false stops the visit. deleteCookie removes it.
  virtual bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) = 0;
};

class CefSetCookieCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnComplete(bool success) = 0;
};

class CefDeleteCookiesCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnComplete(int num_deleted) = 0;
};

class CefCookieManager : public virtual CefBaseRefCounted {
 public:
  // The global request context's manager.
  static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);
  // A manager keeping cookies under path (empty: in memory). It serves the
  // request context whose handler hands it out. Session cookies are never
  // persisted here: persist_session_cookies is not supported by WebKit's
  // cookie storage, and CreateManager returns null when it is asked for.
  static CefRefPtr<CefCookieManager> CreateManager(const CefString& path,
                                                   bool persist_session_cookies,
                                                   CefRefPtr<CefCompletionCallback> callback);

  virtual void SetSupportedSchemes(const std::vector<CefString>& schemes,
                                   CefRefPtr<CefCompletionCallback> callback) = 0;
  // A manager that serves no request context yet visits, sets and deletes
  // nothing. False when the layer is not running.
  virtual bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) = 0;
  virtual bool VisitUrlCookies(const CefString& url, bool includeHttpOnly,
                               CefRefPtr<CefCookieVisitor> visitor) = 0;
  virtual bool SetCookie(const CefString& url, const CefCookie& cookie,
                         CefRefPtr<CefSetCookieCallback> callback) = 0;
  // Empty url: every cookie; empty name: every cookie of the url.
  virtual bool DeleteCookies(const CefString& url, const CefString& cookie_name,
                             CefRefPtr<CefDeleteCookiesCallback> callback) = 0;
  virtual bool SetStoragePath(const CefString& path, bool persist_session_cookies,
                              CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual bool FlushStore(CefRefPtr<CefCompletionCallback> callback) = 0;
  // The folder given at creation.
  virtual CefString GetStoragePath() = 0;
};
