/*
 * Puts CEF's cookie manager on top of a WebKitCookieManager that Bind attaches later. Each public
 * call keeps a reference to itself, posts its work with PostToUi and returns PostToUi's result.
 * When that work runs on an unbound manager, it reports failure to the callback or does nothing.
 * WebKit's async cookie queries carry a heap record (Visit, Deletion or Setting), which the
 * completion handler frees along with the extra WebKit reference the record holds. Storage folders
 * are mapped from drive-style paths to POSIX paths, and cookies go to cookies.sqlite inside them.
 */
#include "CookieManager.h"

#include <libsoup/soup.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include "BrowserProcess.h"
#include "UiThread.h"
#include "include/cef_request_context.h"
#include "winapi/paths.h"

namespace cef_layer {
namespace {

// The expiry is set only when the soup cookie has one, so session cookies leave has_expires at 0.
// The time is in Unix seconds.
CefCookie ToCefCookie(SoupCookie* cookie) {
  CefCookie out;
  out.name = soup_cookie_get_name(cookie);
  out.value = soup_cookie_get_value(cookie);
  out.domain = soup_cookie_get_domain(cookie);
  out.path = soup_cookie_get_path(cookie);
  out.secure = soup_cookie_get_secure(cookie);
  out.httponly = soup_cookie_get_http_only(cookie);
  if (GDateTime* expires = soup_cookie_get_expires(cookie)) {
    out.has_expires = 1;
    out.expires = g_date_time_to_unix(expires);
  }
  return out;
}

// The record holds its own reference to the WebKit manager. An Unbind during the query therefore
// cannot free that manager before VisitList drops the reference.
struct Visit {
  CefRefPtr<CefCookieVisitor> visitor;
  WebKitCookieManager* manager;
  bool includeHttpOnly;
};

// Filters first, so the index and count cover only the cookies shown. For example, with three
// cookies, one of them HttpOnly, and includeHttpOnly false, the visitor sees count 2 and indices 0
// and 1. A null list calls the visitor zero times. The list, the reference and the record are
// freed on every path.
void VisitList(Visit* visit, GList* cookies) {
  std::vector<SoupCookie*> shown;
  for (GList* item = cookies; item; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    if (visit->includeHttpOnly || !soup_cookie_get_http_only(cookie)) shown.push_back(cookie);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    bool remove = false;
    bool more = visit->visitor->Visit(ToCefCookie(shown[i]), static_cast<int>(i),
                                      static_cast<int>(shown.size()), remove);
    // The deletion is started without waiting for it to finish.
    if (remove)
      webkit_cookie_manager_delete_cookie(visit->manager, shown[i], nullptr, nullptr, nullptr);
    if (!more) break;
  }
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  g_object_unref(visit->manager);
  delete visit;
}

// Errors are not read. A failed query gives a null list, which VisitList treats as no cookies.
void AllCookiesArrived(GObject* source, GAsyncResult* result, gpointer data) {
  GList* cookies =
      webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
  VisitList(static_cast<Visit*>(data), cookies);
}

void UrlCookiesArrived(GObject* source, GAsyncResult* result, gpointer data) {
  GList* cookies =
      webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
  VisitList(static_cast<Visit*>(data), cookies);
}

// An empty name matches every cookie.
struct Deletion {
  CefRefPtr<CefDeleteCookiesCallback> callback;
  WebKitCookieManager* manager;
  std::string name;
};

// The count passed to OnComplete is the number of deletions started, not confirmed ones.
void DeleteMatching(Deletion* deletion, GList* cookies) {
  int deleted = 0;
  for (GList* item = cookies; item; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    if (!deletion->name.empty() && deletion->name != soup_cookie_get_name(cookie)) continue;
    webkit_cookie_manager_delete_cookie(deletion->manager, cookie, nullptr, nullptr, nullptr);
    ++deleted;
  }
  if (deletion->callback) deletion->callback->OnComplete(deleted);
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  g_object_unref(deletion->manager);
  delete deletion;
}

struct Setting {
  CefRefPtr<CefSetCookieCallback> callback;
};

// Runs when WebKit finishes the add. ok is false on failure, and the callback is called on the UI
// thread.
void CookieAdded(GObject* source, GAsyncResult* result, gpointer data) {
  auto* setting = static_cast<Setting*>(data);
  bool ok = webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
  if (setting->callback) setting->callback->OnComplete(ok);
  delete setting;
}

std::string HostOf(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::string();
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  return host;
}

}  // namespace

// An empty path gives an empty folder, and callers then set no persistent storage. A mapped-drive
// path is converted by winapi::PosixPath. Any other path is returned as UTF-8 unchanged.
std::string FolderPath(const CefString& path) {
  std::u16string text = path.ToString16();
  if (text.empty()) return std::string();
  if (winapi::IsMappedDrivePath(text)) return winapi::PosixPath(text);
  return path.ToString();
}

// "/a/b/c" makes /a, then /a/b, then /a/b/c, each with mode 0700. Starting the search at index 1
// skips the root slash. Failures, such as a folder that already exists, are ignored.
void MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1))
    mkdir(folder.substr(0, slash).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
}

CookieManagerImpl::CookieManagerImpl(const CefString& path)
    : path_(path), folder_(FolderPath(path)) {}

CookieManagerImpl::~CookieManagerImpl() {
  // The layer unbinds every manager before its end; one going earlier lets
  // its WebKit object go on the UI thread.
  if (WebKitCookieManager* manager = manager_) PostToUi([manager] { g_object_unref(manager); });
}

// Drops any earlier manager and then takes its own reference. The folder argument is used rather
// than folder_. An empty folder leaves WebKit's storage setting untouched.
void CookieManagerImpl::Bind(WebKitCookieManager* manager, const std::string& folder) {
  Unbind();
  manager_ = WEBKIT_COOKIE_MANAGER(g_object_ref(manager));
  if (folder.empty()) return;
  MakeFolders(folder);
  webkit_cookie_manager_set_persistent_storage(manager_, (folder + "/cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

void CookieManagerImpl::Unbind() {
  if (manager_) g_object_unref(manager_);
  manager_ = nullptr;
}

// The schemes are ignored. Only the callback is posted.
void CookieManagerImpl::SetSupportedSchemes(const std::vector<CefString>&,
                                            CefRefPtr<CefCompletionCallback> callback) {
  if (callback) PostToUi([callback] { callback->OnComplete(); });
}

// self keeps the object alive until the task runs. HttpOnly cookies are always included.
bool CookieManagerImpl::VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) {
  CefRefPtr<CookieManagerImpl> self = this;
  return PostToUi([self, visitor] {
    if (!self->manager_) return;
    auto* visit = new Visit{visitor, WEBKIT_COOKIE_MANAGER(g_object_ref(self->manager_)), true};
    webkit_cookie_manager_get_all_cookies(self->manager_, nullptr, AllCookiesArrived, visit);
  });
}

bool CookieManagerImpl::VisitUrlCookies(const CefString& url, bool includeHttpOnly,
                                        CefRefPtr<CefCookieVisitor> visitor) {
  CefRefPtr<CookieManagerImpl> self = this;
  std::string address = url.ToString();
  return PostToUi([self, visitor, address, includeHttpOnly] {
    if (!self->manager_) return;
    auto* visit =
        new Visit{visitor, WEBKIT_COOKIE_MANAGER(g_object_ref(self->manager_)), includeHttpOnly};
    webkit_cookie_manager_get_cookies(self->manager_, address.c_str(), nullptr, UrlCookiesArrived,
                                      visit);
  });
}

// The cookie is copied because the caller's copy may be gone by the time the task runs. A missing
// domain defaults to the URL's host and a missing path to "/". The max age of -1 leaves a cookie
// without has_expires as a session cookie.
bool CookieManagerImpl::SetCookie(const CefString& url, const CefCookie& cookie,
                                  CefRefPtr<CefSetCookieCallback> callback) {
  CefRefPtr<CookieManagerImpl> self = this;
  std::string address = url.ToString();
  CefCookie copy = cookie;
  return PostToUi([self, address, copy, callback] {
    if (!self->manager_) {
      if (callback) callback->OnComplete(false);
      return;
    }
    std::string domain = copy.domain.empty() ? HostOf(address) : copy.domain.ToString();
    std::string path = copy.path.empty() ? "/" : copy.path.ToString();
    SoupCookie* soup = soup_cookie_new(copy.name.ToString().c_str(), copy.value.ToString().c_str(),
                                       domain.c_str(), path.c_str(), -1);
    if (copy.has_expires) {
      GDateTime* expires = g_date_time_new_from_unix_utc(copy.expires);
      soup_cookie_set_expires(soup, expires);
      g_date_time_unref(expires);
    }
    soup_cookie_set_secure(soup, copy.secure);
    soup_cookie_set_http_only(soup, copy.httponly);
    webkit_cookie_manager_add_cookie(self->manager_, soup, nullptr, CookieAdded,
                                     new Setting{callback});
    soup_cookie_free(soup);
  });
}

// An empty URL searches every cookie, and any other URL only that URL's cookies. The name filter
// is applied in DeleteMatching.
bool CookieManagerImpl::DeleteCookies(const CefString& url, const CefString& cookie_name,
                                      CefRefPtr<CefDeleteCookiesCallback> callback) {
  CefRefPtr<CookieManagerImpl> self = this;
  std::string address = url.ToString();
  std::string name = cookie_name.ToString();
  return PostToUi([self, address, name, callback] {
    if (!self->manager_) {
      if (callback) callback->OnComplete(0);
      return;
    }
    auto* deletion =
        new Deletion{callback, WEBKIT_COOKIE_MANAGER(g_object_ref(self->manager_)), name};
    if (address.empty())
      webkit_cookie_manager_get_all_cookies(
          self->manager_, nullptr,
          [](GObject* source, GAsyncResult* result, gpointer data) {
            DeleteMatching(static_cast<Deletion*>(data),
                           webkit_cookie_manager_get_all_cookies_finish(
                               WEBKIT_COOKIE_MANAGER(source), result, nullptr));
          },
          deletion);
    else
      webkit_cookie_manager_get_cookies(
          self->manager_, address.c_str(), nullptr,
          [](GObject* source, GAsyncResult* result, gpointer data) {
            DeleteMatching(static_cast<Deletion*>(data),
                           webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source),
                                                                    result, nullptr));
          },
          deletion);
  });
}

// When persist_session_cookies is true, it returns false at once and the callback is never called.
// An unbound manager or empty folder still gets the callback.
bool CookieManagerImpl::SetStoragePath(const CefString& path, bool persist_session_cookies,
                                       CefRefPtr<CefCompletionCallback> callback) {
  if (persist_session_cookies) return false;
  CefRefPtr<CookieManagerImpl> self = this;
  std::string folder = FolderPath(path);
  return PostToUi([self, folder, callback] {
    if (self->manager_ && !folder.empty()) {
      MakeFolders(folder);
      webkit_cookie_manager_set_persistent_storage(self->manager_,
                                                   (folder + "/cookies.sqlite").c_str(),
                                                   WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    if (callback) callback->OnComplete();
  });
}

bool CookieManagerImpl::FlushStore(CefRefPtr<CefCompletionCallback> callback) {
  // WebKit writes each cookie change to its store as it happens.
  return PostToUi([callback] {
    if (callback) callback->OnComplete();
  });
}

}  // namespace cef_layer

namespace cef_layer {

CefRefPtr<CefCookieManager> CreateCookieManager(const CefString& path,
                                                CefRefPtr<CefCompletionCallback> callback) {
  CefRefPtr<CefCookieManager> manager = new CookieManagerImpl(path);
  if (callback) PostToUi([callback] { callback->OnComplete(); });
  return manager;
}

}  // namespace cef_layer
