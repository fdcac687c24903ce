// The book viewer: a borderless window over the whole screen with one
// embedded browser over all of it, whose request context keeps its data in
// the book's cache folder MyCaChe\bookN, so an unpacked book works offline.
// The book's pages close it and open addresses in the default browser
// through the bridge's window messages.
#pragma once

#include <string>

#include "UserRecord.h"
#include "dui/WinImplBase.h"

class BookBrowser : public DuiLib::WindowImplBase {
 public:
  // Neither text is copied: both must live until the window is gone.
  // bookName ("book1" ... "book12") names the cache folder; pageUrl is the
  // book's first page (UTF-8).
  BookBrowser(LPCWSTR bookName, const char* pageUrl);

  LPCTSTR GetWindowClassName() const override { return u"BookBrowser"; }
  // A close shows the main window again.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // Full screen, and the browser over all of it.
  void InitWindow() override;
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"BookBrowser.xml"; }
  // Bridge messages; key presses on the window itself are swallowed.
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  // No key of the window's own has a default action (Escape does not
  // close it): the key goes on to HandleCustomMessage, which swallows it.
  LRESULT ResponseDefaultKeyEvent(WPARAM) override { return FALSE; }

 public:
  UserRecord user;  // the signed-in user, filled by the creator

 private:
  LPCWSTR bookName;
  const char* pageUrl;
};

// The last default-browser start of a book page (kept for the whole run).
extern DuiLib::CDuiString g_defaultBrowserPath;
extern DuiLib::CDuiString g_autoLoginUrl;
extern DuiLib::CDuiString g_openArgument;

// A text as one quoted parameter of a command line: the text in double
// quotes, each double quote inside written as %22.
DuiLib::CDuiString QuoteAsOneArgument(const DuiLib::CDuiString& text);
