#include "DownLoad.h"

#include <thread>

#include "ClientProcesses.h"
#include "DownloadProgress.h"
#include "DownloadedPackage.h"
#include "ExtractPackage.h"
#include "FileHelpers.h"
#include "HttpClient.h"
#include "UpdaterServices.h"
#include "UpdaterTexts.h"
#include "WindowConventions.h"
#include "dui/UIProgress.h"

using namespace DuiLib;

namespace {

constexpr UINT kStartDelayMs = 2000;
constexpr UINT kPollIntervalMs = 10;
constexpr UINT kRestartDelayMs = 1000;

}  // namespace

CDownLoad::~CDownLoad() {
  // The worker reads this window's client folder until it reports.
  if (extraction_.valid()) extraction_.wait();
  if (engine) {
    engine->destroy();
    engine.reset();
  }
}

LRESULT CDownLoad::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

CDuiString CDownLoad::GetSkinFolder() { return GetSharedSkinFolder(); }

void CDownLoad::Notify(TNotifyUI& msg) { WindowImplBase::Notify(msg); }

void CDownLoad::InitWindow() {
  window_ = GetHWND();
  LoadDownloadId();
  engine = std::make_unique<Fetchor>();
  CDuiString ownFolder = GetExeDir(0);
  // When aria2 cannot start, the engine shows its own box and the hand-over fails later.
  engine->Initbg(ownFolder + u"Resources\\plugins1\\binary\\", DownloadFolder(ownFolder));
  // aria2 would take the previous run's download up again from its session.
  if (gid != "error") engine->reMove(gid.c_str());
  if (CheckNetwork() != 0) {
    updater::ShowMessageBox(kNetworkText);
    PostQuitMessage(0);
    return;
  }
  SetTimer(window_, IDT_UPDATE_START, kStartDelayMs, nullptr);
}

LRESULT CDownLoad::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  bHandled = TRUE;
  switch (uMsg) {
    case WM_NCLBUTTONDBLCLK:  // the caption does not maximise the window
      return 0;
    case WM_TIMER:
      return OnTimer(uMsg, wParam, lParam, bHandled);
    case WM_UPDATE_EXTRACTED:
      OnExtracted(wParam != 0);
      return 0;
    default:
      return PassMessageOn(bHandled);
  }
}

LRESULT CDownLoad::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
  switch (wParam) {
    case IDT_UPDATE_START:
      OnStartTick();
      break;
    case IDT_UPDATE_PROGRESS:
      OnProgressTick();
      break;
    case IDT_UPDATE_RESTART:
      OnRestartTick();
      break;
    default:
      break;
  }
  return 0;
}

void CDownLoad::OnStartTick() {
  KillTimer(window_, IDT_UPDATE_START);
  StopRunningClients();
  std::string url = winapi::NarrowWithLocale(packageUrl.str(), "CHS");
  gid = engine->downLoad(url.c_str());
  if (gid == "error") {
    updater::ShowMessageBox(kConnectionText);
    SendMessageW(window_, WM_CLOSE, 0, 0);
    SaveDownloadId();  // the next run has nothing to remove
    return;
  }
  SaveDownloadId();
  SetStatusText(kStatusHandedOver);
  SetTimer(window_, IDT_UPDATE_PROGRESS, kPollIntervalMs, nullptr);
}

void CDownLoad::OnProgressTick() {
  DLState state = engine->GetDLState(gid.c_str());
  if (state.gid == "error") return;  // no state this time; keep polling
  if (state.status == "active") {
    SetStatusText(kStatusDownloading);
  } else if (state.status == "error") {
    KillTimer(window_, IDT_UPDATE_PROGRESS);
    updater::ShowMessageBox(kNetworkText);
    SendMessageW(window_, WM_CLOSE, 0, 0);
    return;
  }
  if (auto* progress = dynamic_cast<CProgressUI*>(m_PaintManager.FindControl(u"progress")))
    progress->SetValue(ProgressPercent(state));
  // Only aria2's own word makes the package whole, as for the client's books.
  if (IsDownloadComplete(state)) {
    StartExtraction(state.path);
    KillTimer(window_, IDT_UPDATE_PROGRESS);  // exactly one worker
  }
}

void CDownLoad::StartExtraction(const std::string& enginePath) {
  std::promise<void> finished;
  extraction_ = finished.get_future();
  // The worker keeps its own copy of the folder; its report is posted to the
  // window, which takes it on its own thread.
  std::thread([this, folder = clientFolder, enginePath, finished = std::move(finished)]() mutable {
    ExtractPackage(folder, enginePath, [this](bool installed) { ReportExtraction(installed); });
    finished.set_value();
  }).detach();
}

void CDownLoad::ReportExtraction(bool installed) {
  // Dropped by the window layer when the window is already gone.
  PostMessageW(window_, WM_UPDATE_EXTRACTED, installed ? 1 : 0, 0);
}

void CDownLoad::OnExtracted(bool installed) {
  installFailed_ = !installed;
  SetStatusText(installed ? kStatusUnpacked : kStatusUnpackFailed);
  SetTimer(window_, IDT_UPDATE_RESTART, kRestartDelayMs, nullptr);
}

void CDownLoad::OnRestartTick() {
  KillTimer(window_, IDT_UPDATE_RESTART);
  // A package that did not install leaves the recorded version alone, so the
  // client offers the update again.
  if (!installFailed_) RefreshVersionRecord();
  ShellExecuteW(nullptr, u"open", clientFolder + u"\\Velquin.exe", nullptr, clientFolder,
                SW_SHOWNORMAL);
  SendMessageW(window_, WM_CLOSE, 0, 0);
}

void CDownLoad::SetStatusText(LPCWSTR text) {
  if (CControlUI* show = m_PaintManager.FindControl(u"show")) show->SetText(text);
}
