// What the main window handles itself: the sign-in result, the school
// chosen in the school page, the push connection's reports, the menu
// commands and the window's own show and close requests.
#include "ClientMessages.h"
#include "ClientTexts.h"
#include "Editions.h"
#include "Fetchor.h"
#include "FileHelpers.h"
#include "HelpWnd.h"
#include "HttpClient.h"
#include "InfoWnd.h"
#include "JsonReplies.h"
#include "MainUi.h"
#include "MessageBoxes.h"
#include "PushConnection.h"
#include "WindowStyles.h"

namespace {

// Downloads a picture to a file; the two paths go over in the ANSI code page.
bool DownloadPicture(const DuiLib::CDuiString& url, const DuiLib::CDuiString& path) {
  // Both texts go through the thread's ANSI code page; only a return of 0 from HttpDownloadToFile
  // counts as success.
  const std::string narrowUrl = winapi::Narrow(url.GetData(), CP_THREAD_ACP);
  const std::string narrowPath = winapi::Narrow(path.GetData(), CP_THREAD_ACP);
  return HttpDownloadToFile(narrowUrl.c_str(), narrowPath.c_str()) == 0;
}

}  // namespace

// Every message, handled or not, is passed on to WindowImplBase afterwards. So WM_CREATE's
// start-up runs before the base class's own WM_CREATE handling.
LRESULT MainUi::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      RunStartupSequence();
      break;
    case WM_SHOW_MAIN:
      if (IsWindow(m_hWnd)) ShowWindow(true, true);
      break;
    case WM_SHOW_MAIN_NOACTIVATE:
      ::ShowWindow(g_hMainWnd, SW_SHOWNOACTIVATE);
      break;
    case WM_SCHOOL_NAME_CHANGED:
      // Both texts come from MyBrowser's SendMessageW and are valid only for the length of this
      // call.
      OnSchoolNameChanged(reinterpret_cast<LPCWSTR>(wParam), reinterpret_cast<LPCWSTR>(lParam));
      break;
    case WM_PUSH_GAVE_UP:
      OnPushGaveUp();
      break;
    case WM_LOGIN_DONE:
      // wParam is the reply buffer from SignInAutomatically's SendMessageW. OnLoginDone copies it
      // into loginReply before using it.
      OnLoginDone(reinterpret_cast<LPCWSTR>(wParam));
      break;
    case WM_PUSH_CONNECT_FAILED:
      OnPushConnectFailed();
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// bHandled stays TRUE unless the message falls to the default case, or Escape is not taken by
// ResponseDefaultKeyEvent. WM_NCLBUTTONDBLCLK is swallowed, so a caption double-click does
// nothing.
LRESULT MainUi::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  bHandled = TRUE;
  switch (uMsg) {
    case WM_NCLBUTTONDBLCLK:
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) bHandled = ResponseDefaultKeyEvent(VK_ESCAPE) != 0;
      break;
    case WM_TIMER:
      OnTimer(uMsg, wParam, lParam, bHandled);
      break;
    case WM_MENU_HELP:
      RunHelpOrInfoWindow(true);
      break;
    case WM_MENU_MESSAGES:
      RunHelpOrInfoWindow(false);
      break;
    case WM_MENU_LOGOUT:
      OnMenuLogout();
      break;
    case WM_FORCED_LOGOUT:
      OnForcedLogout();
      break;
    case WM_CLOSE_MAIN:
      Close(1);
      break;
    case WM_UNPACK_FINISHED:
      OnUnpackFinished();
      break;
    default:
      bHandled = FALSE;
  }
  return 0;
}

// The reply is parsed into user before the logo path is built, because the path uses the user
// name. After that come the book list and its entries, the school picture, the push connection,
// any pending grid refresh and finally the window's show.
void MainUi::OnLoginDone(LPCWSTR reply) {
  signedIn = true;
  loginReply = reply;
  ParseLoginReply(loginReply, user);
  const DuiLib::CDuiString pictureFile = UserFileName(user.userName) + u".jpg";
  logoPath = GetExeDir(0) + u"Resources\\skins\\pictures\\" + pictureFile;
  // Only InitWindow sets g_hMainWnd. So a sign-in run from RunStartupSequence does not clear the
  // list, while later sign-ins drop the previous list before parsing the new one.
  if (IsWindow(g_hMainWnd)) serverBooks.clear();
  ParseBookList(loginReply, serverBooks);
  RebuildBookEntries(serverBooks);

  const DuiLib::CDuiString schoolPicture = user.schoolPic;
  // An empty picture URL or a failed download leaves the default logo.
  if (schoolPicture.IsEmpty() || !DownloadPicture(schoolPicture, logoPath)) {
    logoPath = g_defaultLogoPath;
  }
  // The connection starts once per process, until OnMenuLogout drops the client and clears the
  // flag.
  if (!g_pushStarted) {
    g_pushStarted = true;
    pushClient = std::make_unique<SocketClient>(m_hWnd);
    pushClient->userRecord = user;
    pushClient->Start(MainEndpoint().socketHost.c_str(), MainEndpoint().socketPort);
  }
  // OnMenuLogout sets refreshPending, so the grid is rebuilt after the next sign-in.
  if (refreshPending) {
    RefreshBookGrid();
    refreshPending = false;
  }
  ShowMainWindow();
}

// The user's old picture is deleted first, so a failed download cannot leave the previous school's
// picture behind. With an empty URL, g_schoolPicturePath is left as it was and the default logo is
// shown.
void MainUi::OnSchoolNameChanged(LPCWSTR schoolName, LPCWSTR pictureUrl) {
  const DuiLib::CDuiString picture =
      g_picturesFolder + u"\\" + UserFileName(user.userName) + u".jpg";
  if (FileExists(picture)) DeleteFileW(picture);
  newSchoolName = schoolName;
  newSchoolPictureUrl = pictureUrl;
  if (!newSchoolPictureUrl.IsEmpty()) {
    g_schoolPicturePath = picture;
    const bool downloaded = DownloadPicture(newSchoolPictureUrl, g_schoolPicturePath);
    if (logoControl) logoControl->SetBkImage(downloaded ? g_schoolPicturePath : g_defaultLogoPath);
  } else if (logoControl) {
    logoControl->SetBkImage(g_defaultLogoPath);
  }
  if (schoolNameLabel) schoolNameLabel->SetText(newSchoolName);
}

void MainUi::OnPushGaveUp() {
  // Acts only when CheckNetwork is nonzero and the user is still signed in. Clearing signedIn
  // turns repeated reports into no-ops.
  if (CheckNetwork() == 0 || !signedIn) return;
  signedIn = false;
  ShowMessageBox(m_hWnd, kNetworkDownText);
  CloseUnlessBookCached();
}

void MainUi::OnPushConnectFailed() {
  // Same steps as OnPushGaveUp, without the network check.
  if (!signedIn) return;
  signedIn = false;
  ShowMessageBox(m_hWnd, kConnectionProblemText);
  CloseUnlessBookCached();
}

void MainUi::CloseUnlessBookCached() {
  bool found = false;
  // The window stays open only when FindCachedBook reports a "book" under MyCaChe; otherwise it
  // closes with result 1.
  FindCachedBook(GetExeDir(0) + u"MyCaChe", u"book", found);
  if (!found) Close(1);
}

void MainUi::OnForcedLogout() {
  ShowMessageBox(m_hWnd, kForcedSignOutText);
  Close(1);
}

// Only a box result of 1 goes on. Downloads are paused before SaveConfig. Resetting pushClient
// waits for its thread to end, then the flag is cleared so the next sign-in starts a new
// connection.
void MainUi::OnMenuLogout() {
  if (ShowMessageBox(m_hWnd, kSignOutQuestion) != 1) return;
  PauseDownloadingItems(ItemEvent::SignOut);
  SaveConfig();
  RefreshListedBooks();
  pushClient.reset();
  g_pushStarted = false;
  refreshPending = true;

  const DuiLib::CDuiString grey =
      GetExeDir(0) + u"\\Resources\\skins\\pictures\\" + g_blackPicture;
  for (const BookInfo& entry : serverBooks) {
    // Covers are looked up by the book's mapped name; a missing entry or a null control is
    // skipped.
    auto cover = g_bookCoverControls.find(LookupBookName(entry.name));
    if (cover != g_bookCoverControls.end() && cover->second) cover->second->SetBkImage(grey);
  }
  // Clearing directUse keeps the next start from signing in automatically.
  SetUserField(user.directUse, u"false");
  ShowWindow(false, false);
  RunSignInWindow(true);
}

// The window is owned by the main window and deleted here once ShowModal returns.
void MainUi::RunHelpOrInfoWindow(bool help) {
  DuiLib::WindowImplBase* window = help ? static_cast<DuiLib::WindowImplBase*>(new HelpWnd)
                                        : static_cast<DuiLib::WindowImplBase*>(new InfoWnd);
  window->Create(m_hWnd, help ? u"pHelpDlg" : u"pInfoDlg", kModalWindowStyle, WS_EX_WINDOWEDGE,
                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  window->CenterWindow();
  window->ShowModal();
  delete window;
}
