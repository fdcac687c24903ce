// The client's main window: owner of everything the client keeps for one
// run (download engine, push connection, users, the twelve book positions,
// the server's book list). wWinMain creates exactly one, runs it modally and
// deletes it; the destructor does the client's shut-down work.
#pragma once

#include <dui/UIlib.h>
#include <dui/WinImplBase.h>
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "BookInfo.h"
#include "BookSlot.h"
#include "DownloadMachine.h"
#include "DownloadRecord.h"
#include "DriveInfo.h"
#include "PackageRemover.h"
#include "ServerEndpoint.h"
#include "UnpackWorker.h"
#include "UserRecord.h"

class Fetchor;
class SocketClient;
class StatusPoller;

// Timers of the main window (WM_TIMER, passed on to OnTimer).
constexpr UINT_PTR TIMER_PROGRESS_POLL = 1;  // 10 ms
constexpr UINT_PTR TIMER_WAITING_BLINK = 2;  // 500 ms
constexpr UINT kProgressPollMs = 10;
constexpr UINT kWaitingBlinkMs = 500;

class MainUi : public DuiLib::WindowImplBase {
 public:
  MainUi();
  ~MainUi() override;

  LPCTSTR GetWindowClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  // Progress polling and the blinking of paused items.
  virtual LRESULT OnTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  // The book grid against the server: school name, logo, covers, versions.
  void RefreshBookGrid();
  // A fresh sign-in call and book list, before a book opens.
  void RefreshFromServer();

  // The per-item download state machine.
  void OnDownloadClick(const DuiLib::CDuiString& item);
  void OnResumeClick(const DuiLib::CDuiString& item);
  void UpdateItemView(const DuiLib::CDuiString& item, bool listed);

  // Resources\Config\config.dat: 0, or E_FAIL.
  HRESULT SaveConfig();
  HRESULT LoadConfig();

  // True when the program drive has too little space (the box was shown).
  bool CheckDiskSpace();
  // True when the program folder's path is too long for the download list
  // or the item's cache folder (the box was shown).
  bool CheckProgramFolderLength(const DuiLib::CDuiString& item);
  // Sets found when the folder pattern or one of its direct sub-folders has
  // a name that contains text; never clears it.
  void FindCachedBook(const DuiLib::CDuiString& folder, const DuiLib::CDuiString& text,
                      bool& found);
  void DeleteDirectoryTree(const DuiLib::CDuiString& folder);

  // WM_UNPACK_FINISHED: the running unpack's outcome is recorded and the
  // next waiting unpack starts.
  void OnUnpackFinished();

 protected:
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  // WM_CREATE, before the skin exists: edition, engine, update offer, sign-in.
  void RunStartupSequence();
  void EndStrayDownloaders();
  // True when the updater was started.
  bool OfferClientUpdate();
  // True when the remembered user signed in.
  bool SignInAutomatically();
  void RunSignInWindow(bool afterSignOut);

  void MergeNotice();
  void RegisterStatePictures();

  void OnLoginDone(LPCWSTR reply);
  void OnSchoolNameChanged(LPCWSTR schoolName, LPCWSTR pictureUrl);
  void OnPushGaveUp();
  void OnPushConnectFailed();
  void OnMenuLogout();
  void OnForcedLogout();
  // After a push failure: the window closes unless a book is cached.
  void CloseUnlessBookCached();
  void RunHelpOrInfoWindow(bool help);

  // The book side: an item's control (null where the skin lacks it), the
  // download steps shared by start and resume, the unpack start, the notice,
  // the school page and the opening of a book (false when the click is
  // consumed).
  DuiLib::CControlUI* ItemControlAt(const DuiLib::CDuiString& item, int index);
  // Sets an item's new state and carries out the engine call and the
  // effects of the transition (DownloadMachine.h) in a fixed order.
  void ApplyTransition(const DuiLib::CDuiString& item, const Transition& transition);
  // Every Downloading item but except through the event's transition: each
  // event that pauses the running downloads does it its own way (the table).
  void PauseDownloadingItems(ItemEvent event, const DuiLib::CDuiString& except = {});
  // The listed books' views, after the book list changed.
  void RefreshListedBooks();
  // A download start after its item shows as downloading: the package
  // address, the old cache folder deleted, the engine's download, the list.
  void FetchPackage(const DuiLib::CDuiString& item);
  // A slot's update flag and version after a transition.
  void UpdateBookSlot(const BookSlot& slot, unsigned effects);
  // The version the server's book list gives the book (its first entry's);
  // none when the book is not listed.
  std::optional<DuiLib::CDuiString> ListedVersion(const DuiLib::CDuiString& book) const;
  // The window's state, controls and list file belong to its thread: debug
  // builds stop a UI-only step called from any other.
  void AssertUiThread() const;
  // The engine behind the state machine's interface; null before WM_CREATE.
  DownloadEngine* Engine() { return downloadEngine.get(); }
  // The item waits in the unpack line; the line moves on while no unpack
  // is at work.
  void StartUnpack(const DuiLib::CDuiString& item);
  void StartWaitingUnpack();
  // Starts the item's unpack, or settles an item that cannot be unpacked;
  // false when no thread could be made.
  bool BeginUnpack(const DuiLib::CDuiString& item);
  // The one place that decides whether the progress poll runs: arms it while
  // PollHasWork (DownloadMachine.h), kills it otherwise. Called after every
  // transition, poll and unpack hand-over.
  void UpdateProgressPoll();
  // The item's new state and slot, saved; then the package goes. The views
  // and the toast only while the window is shown.
  void RecordUnpack(const UnpackJob& job, bool windowShown);
  void ShowNotice();
  void OpenSchoolPage();
  bool OpenBook(const DuiLib::CDuiString& senderName);
  bool IsCachedBookFolder(const DuiLib::CDuiString& cacheFolder, const DuiLib::CDuiString& book);

  // The progress poll's status requests; made at the first poll.
  std::unique_ptr<StatusPoller> statusPoller;
  // TIMER_PROGRESS_POLL is armed: arming it again would restart its period.
  bool progressPollArmed = false;
  // Item → the version its book was listed with when its package was
  // requested, which its unpack records: the list may name a newer one by
  // then. Only this run's downloads have one.
  std::map<DuiLib::CDuiString, DuiLib::CDuiString> fetchedVersions;

 public:
  // The run's state: the UI thread's alone, as the unpack and push threads
  // report only by messages.
  int32_t blinkPhase = 0;
  std::unique_ptr<Fetchor> engine;
  std::unique_ptr<DownloadEngine> downloadEngine;  // engine's calls for the state machine
  std::unique_ptr<SocketClient> pushClient;
  UserRecord savedUser;
  DuiLib::CDuiString programFolder;
  std::map<DuiLib::CDuiString, int32_t> itemStates;
  std::map<DuiLib::CDuiString, std::vector<DuiLib::CControlUI*>> itemControls;
  std::map<DuiLib::CDuiString, DownloadRecord> downloads;
  DuiLib::CDuiString newSchoolName;
  DuiLib::CDuiString newSchoolPictureUrl;
  DuiLib::CControlUI* schoolNameLabel = nullptr;
  DuiLib::CControlUI* logoControl = nullptr;
  DuiLib::CControlUI* redDotControl = nullptr;
  std::vector<BookInfo> serverBooks;
  BookInfo bookSlots[kBookCount];
  DuiLib::CDuiString loginReply;
  DuiLib::CDuiString logoPath;
  UserRecord user;
  bool refreshPending = false;
  bool quitForUpdate = false;
  DriveInfo driveInfo;
  bool signedIn = false;

 private:
  // The one unpack at work, and the items whose packages wait for it, in
  // the order they were finished.
  UnpackWorker unpacks;
  // Unpacked packages being deleted; their deletions end before the window's
  // state does.
  PackageRemover unpackedPackages;
};

// The main window's handle once its skin exists.
extern HWND g_hMainWnd;

// Paths of the main window's unit.
extern DuiLib::CDuiString g_picturesFolder;
extern DuiLib::CDuiString g_schoolPicturePath;
extern DuiLib::CDuiString g_defaultLogoPath;
extern DuiLib::CDuiString g_noticeFilePath;

// A push connection runs for the current sign-in.
extern bool g_pushStarted;

// Brings the main window forward without activating it.
void ShowMainWindow();

// The main window's server settings (sign-in, update, notices, push).
const ServerEndpoint& MainEndpoint();
