// The main window's start-up, run while WM_CREATE is handled and before the
// skin exists: edition, download engine, update offer and sign-in.
#include <algorithm>
#include <chrono>
#include <vector>

#include "ClientMessages.h"
#include "ClientTexts.h"
#include "ClientVersion.h"
#include "DownloadedPackage.h"
#include "Editions.h"
#include "Fetchor.h"
#include "FileHelpers.h"
#include "HttpClient.h"
#include "JsonReplies.h"
#include "MainUi.h"
#include "MessageBoxes.h"
#include "SignIn.h"
#include "WindowStyles.h"

namespace {

// Compared with the executable name of every process in the start-up snapshot; each match is ended
// before the engine starts.
const WCHAR kDownloadUtilityName[] = u"aria2c.exe";
// How long the stray download utilities ended at start may take to go.
constexpr auto kStrayEndDeadline = std::chrono::seconds(5);

}  // namespace

// The edition comes first because the book-name maps are filled with it. Stray downloaders are
// ended before the engine starts. The version record is loaded before the update offer compares
// it. An accepted offer sets quitForUpdate and skips sign-in; InitWindow then posts the quit.
void MainUi::RunStartupSequence() {
  if (!EditionIsFixedByBuild()) DeriveEditionCode(GetExeDir(0));
  // Each map is filled only while empty, so a second start-up in the process keeps the existing
  // maps.
  if (g_serverToBookName.empty()) {
    FillBookNameMaps(BookNameMapForm::ServerToBook, g_editionCode, kBookCount);
  }
  if (g_bookToServerName.empty()) {
    FillBookNameMaps(BookNameMapForm::BookToServer, g_editionCode, kBookCount);
  }
  EndStrayDownloaders();

  // downloadEngine holds engine by reference, so engine is made first, and the destructor resets
  // downloadEngine before engine.
  engine = std::make_unique<Fetchor>();
  downloadEngine = std::make_unique<FetchorEngine>(*engine);
  const DuiLib::CDuiString folder = GetExeDir(0);
  engine->Initbg((folder + u"Resources\\plugins\\binary\\").GetData(),
                 DownloadFolder(folder).GetData());

  quitForUpdate = false;
  if (FileExists(kClientVersionFile)) {
    // A file that cannot be read leaves the version empty, so any version
    // the server names counts as newer.
    g_clientVersion = ClientVersionRecord{};
    ReadClientVersion();
  } else {
    g_clientVersion = MakeDefaultClientVersion();
  }
  // The offer is made only when CheckNetwork returns 0; any other result goes straight on to
  // sign-in.
  if (CheckNetwork() == 0 && OfferClientUpdate()) {
    quitForUpdate = true;
    return;
  }
  // The sign-in window runs modally here, inside WM_CREATE, only when automatic sign-in fails.
  if (!SignInAutomatically()) RunSignInWindow(false);
}

void MainUi::EndStrayDownloaders() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  std::vector<HANDLE> ending;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (DuiLib::CDuiString(entry.szExeFile) != kDownloadUtilityName) continue;
    // SYNCHRONIZE is requested as well, so the handle can be waited on below. A process that
    // cannot be opened is skipped.
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (!process) continue;
    // Only processes whose termination was accepted are kept for the wait.
    if (TerminateProcess(process, 0))
      ending.push_back(process);
    else
      CloseHandle(process);
  }
  CloseHandle(snapshot);
  // An aria2 that is ending may hold the engine's port a moment longer, and
  // the engine starts none while anything does.
  const auto deadline = std::chrono::steady_clock::now() + kStrayEndDeadline;
  for (HANDLE process : ending) {
    // All waits share one deadline. If the first process takes 3 s, the second gets at most 2 s.
    // Past the deadline, the value is clamped to 0, so the wait only polls.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    WaitForSingleObject(process, static_cast<DWORD>(std::max<long long>(left.count(), 0)));
    CloseHandle(process);
  }
}

// Returns true only once the updater has been launched, and the caller then quits.
bool MainUi::OfferClientUpdate() {
  const DuiLib::CDuiString localVersion = g_clientVersion.version;
  const DuiLib::CDuiString reply = MainEndpoint().QueryClientUpdate(localVersion);
  WCHAR workingFolder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, workingFolder);
  // Offers only when the working directory equals GetExeDir(1) as text, that is, when the program
  // was started from its own folder.
  const bool sameFolder = GetExeDir(1) == workingFolder;
  // A reply containing "null" anywhere counts as no update.
  if (reply.Find(u"null") >= 0 || !sameFolder) return false;

  const DuiLib::CDuiString newVersion = GetJsonValue(reply, u"version");
  const DuiLib::CDuiString packageUrl = GetJsonValue(reply, u"path");
  const DuiLib::CDuiString updater = GetExeDir(0) + u"Kelvary.exe";
  const DuiLib::CDuiString arguments = packageUrl + u" " + GetExeDir(1);
  // A plain text comparison, as the version record has always been compared.
  if (!(newVersion > localVersion)) return false;
  if (!MainEndpoint().CanWeUpdate()) return false;
  // Only a box result of 1 counts as acceptance.
  if (ShowMessageBox(nullptr, kClientUpdateOfferText) != 1) return false;
  ShellExecuteW(nullptr, u"open", updater, arguments, nullptr, SW_SHOWNORMAL);
  return true;
}

// Also sets programFolder. Signs in only when userCfg.dat exists and its directUse is exactly
// "true". Success is sent synchronously, and OnLoginDone copies the reply before SendMessageW
// returns, so the local buffer outlives its use.
bool MainUi::SignInAutomatically() {
  programFolder = GetExeDir(0);
  const DuiLib::CDuiString path = programFolder + u"userCfg.dat";
  if (!FileExists(path)) return false;
  ReadUserRecord(path, savedUser);
  if (DuiLib::CDuiString(savedUser.directUse) != u"true") return false;
  const DuiLib::CDuiString reply =
      MainEndpoint().Login(savedUser.userName, savedUser.password, g_editionCode);
  // Success is decided by kSignInSuccessReply appearing anywhere in the reply.
  if (reply.Find(kSignInSuccessReply) < 0) return false;
  ::SendMessageW(m_hWnd, WM_LOGIN_DONE, reinterpret_cast<WPARAM>(reply.GetData()), 0);
  return true;
}

void MainUi::RunSignInWindow(bool afterSignOut) {
  // Created without a parent window; ShowModal blocks until the window closes, and the object is
  // deleted here afterwards.
  CSignIn* signIn = new CSignIn();
  signIn->ownerWindow = m_hWnd;
  signIn->Create(nullptr, u"pSignIn", kModalWindowStyle, WS_EX_WINDOWEDGE, CW_USEDEFAULT,
                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  signIn->CenterWindow();
  // After a sign-out, the saved-password box, the direct-use box and the password field start
  // cleared; missing controls are skipped.
  if (afterSignOut) {
    if (signIn->savePassBox) signIn->savePassBox->SetCheck(false);
    if (signIn->directUseBox) signIn->directUseBox->SetCheck(false);
    if (signIn->passwordEdit) signIn->passwordEdit->SetText(u"");
  }
  signIn->ShowModal();
  delete signIn;
}
