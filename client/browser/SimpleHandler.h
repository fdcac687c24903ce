// The client object of the browsers of one kind of host window (book
// windows, page windows): keeps pop-ups in the same browser, passes titles
// to the browser's window, removes page menus, keeps a mouse hook for each
// open browser and turns the bridge's process messages into window
// messages. Every callback runs on the browser's UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <map>

#include "include/cef_client.h"

class SimpleHandler : public CefClient,
                      public CefLifeSpanHandler,
                      public CefDisplayHandler,
                      public CefLoadHandler,
                      public CefContextMenuHandler {
 public:
  SimpleHandler() = default;

  // CefClient
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

  // CefLifeSpanHandler
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     const CefString& target_url, const CefString& target_frame_name,
                     WindowOpenDisposition target_disposition, bool user_gesture,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefDisplayHandler
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;

  // CefContextMenuHandler
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id,
                            EventFlags event_flags) override;

  // The browsers made with this client that have not closed, oldest first
  // (UI thread only).
  std::list<CefRefPtr<CefBrowser>> browserList;
  // The newest host window of this kind: written by the host window's
  // InitWindow on the application's UI thread, read on the browser's.
  std::atomic<HWND> hostWindow{nullptr};

 private:
  // The mouse hook installed for each open browser, by browser id; it goes
  // when its browser closes (UI thread only).
  std::map<int, HHOOK> mouseHooks;

  IMPLEMENT_REFCOUNTING(SimpleHandler);
};

// The client objects of book windows and of page windows, made at start.
extern CefRefPtr<SimpleHandler> g_bookBrowserHandler;
extern CefRefPtr<SimpleHandler> g_myBrowserHandler;
