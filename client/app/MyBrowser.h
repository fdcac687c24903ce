// The page window: a modal window showing one page of the courseware server
// in an embedded browser that covers it, in a request context of its own
// whose cache folder is MyCaChe\<window name>. The window is dragged by its
// top band through the mouse messages the browser's mouse hook forwards;
// the page reaches it through the bridge: WM_BROWSER_CLOSE and
// WM_BROWSER_GOTO_MAIN close it, WM_BROWSER_SCHOOL_NAME is passed on to the
// main window as WM_SCHOOL_NAME_CHANGED.
#pragma once

#include "dui/WinImplBase.h"

// Height of the band at the top of the window that drags it.
constexpr int kPageDragBandHeight = 36;

class MyBrowser : public DuiLib::WindowImplBase {
 public:
  // Neither text is copied: both must live until the window is gone.
  // windowName also names the cache folder ("Regist", "getPasswd"); pageUrl
  // is the first page's address (UTF-8).
  MyBrowser(LPCWSTR windowName, const char* pageUrl);

  LPCTSTR GetWindowClassName() const override { return u"MyBrowser"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // Creates the browser over the whole window.
  void InitWindow() override;
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"cefBrowser.xml"; }
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  // Drag band, bridge messages; everything else goes to the framework.
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void Notify(DuiLib::TNotifyUI& msg) override;

 private:
  POINT CursorInClient() const;
  // Moves the window by the cursor's offset from dragOrigin when the cursor
  // is in the drag band.
  void DragBy(POINT cursor);

  LPCWSTR windowName;
  const char* pageUrl;
  bool dragging = false;
  POINT dragOrigin = {0, 0};
};
