// The updater's only window. The whole update runs on its three timers:
// stop the clients and hand the package to the engine, poll the download,
// and once the package is unpacked record the version and restart the client.
#pragma once

#include <future>
#include <memory>
#include <string>

#include <windows.h>

#include "ClientVersion.h"
#include "Fetchor.h"
#include "dui/WinImplBase.h"

constexpr UINT_PTR IDT_UPDATE_PROGRESS = 1;  // every 10 ms while downloading
constexpr UINT_PTR IDT_UPDATE_START = 2;     // once, 2 s after the window was created
constexpr UINT_PTR IDT_UPDATE_RESTART = 3;   // once, 1 s after unpacking

// Posted by the extraction worker so that its effects take place on the UI
// thread; wParam is nonzero when the package was installed.
constexpr UINT WM_UPDATE_EXTRACTED = WM_USER + 1;

class CDownLoad : public DuiLib::WindowImplBase {
 public:
  CDownLoad() = default;
  // Waits for a running extraction, then shuts the engine's aria2 down.
  ~CDownLoad() override;

  LPCTSTR GetWindowClassName() const override { return u"DownLoad"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  DuiLib::CDuiString GetSkinFolder() override;
  DuiLib::CDuiString GetSkinFile() override { return u"download.xml"; }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  virtual LRESULT OnTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  // config.dat in the updater's own folder: the last package download's id.
  HRESULT SaveDownloadId();
  HRESULT LoadDownloadId();
  // clientVer.dat in the updater's own folder.
  bool ReadClientVersion();
  bool WriteClientVersion();

  // The extraction worker's report, from its own thread.
  void ReportExtraction(bool installed);

  DuiLib::CDuiString packageUrl;
  DuiLib::CDuiString clientFolder;  // without a trailing backslash
  std::unique_ptr<Fetchor> engine;
  std::string gid = "error";  // "error": no download
  ClientVersionRecord versionRecord = {};

 private:
  void OnStartTick();
  void OnProgressTick();
  void OnRestartTick();
  void OnExtracted(bool installed);
  void StartExtraction(const std::string& enginePath);
  void RefreshVersionRecord();
  void SetStatusText(LPCWSTR text);

  HWND window_ = nullptr;  // kept for the worker's report, which may come after the window is gone
  bool installFailed_ = false;
  std::future<void> extraction_;
};
