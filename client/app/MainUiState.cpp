// The main window's members, its skin, its set-up once the skin exists and
// its shut-down.
#include <gdiplus.h>

#include <memory>

#include "Editions.h"
#include "Fetchor.h"
#include "FileHelpers.h"
#include "MainUi.h"
#include "NoticeRecord.h"
#include "PushConnection.h"
#include "StatusPoller.h"
#include "UnpackBook.h"
#include "WindowConventions.h"

namespace {

// Prefixes of an item's five controls, in the order of its control list.
const LPCWSTR kItemControlPrefixes[] = {u"download", u"waiting", u"progress", u"downloaded",
                                        u"book"};

// Pairs a paint-manager image name with the file, under the pictures folder, that is loaded for
// it.
struct StatePicture {
  LPCWSTR imageName;
  DuiLib::CDuiString fileName;
};

// The UTF-16 order of two notice ids: a prefix is the smaller.
bool NoticeIdIsGreater(LPCWSTR current, LPCWSTR stored) {
  // For example, "9" is greater than "10" here, so a stored id "10" would be kept over a current
  // id "9".
  return DuiLib::CDuiString(current) > stored;
}

}  // namespace

// A function-local static, built on the first call and shared by every caller.
const ServerEndpoint& MainEndpoint() {
  static const ServerEndpoint endpoint;
  return endpoint;
}

MainUi::MainUi() {
  savedUser = MakeDefaultUserRecord();
  user = MakeDefaultUserRecord();
  for (BookInfo& slot : bookSlots) slot.version = u"-1";
}

// The config is saved both before and after the pause. downloadEngine is dropped before engine
// because it refers to it, and engine is destroyed before it is reset. The push client goes last;
// its destructor waits for the push thread.
MainUi::~MainUi() {
  // Shut-down waits for a running unpack, so that its thread never outlives
  // the state it reports to, and keeps its outcome; the window is gone by
  // now, so nothing is shown.
  if (std::unique_ptr<UnpackJob> job = unpacks.Finish()) RecordUnpack(*job, false);
  SaveConfig();
  PauseDownloadingItems(ItemEvent::ShutDown);
  SaveConfig();
  downloadEngine.reset();
  if (engine) {
    engine->destroy();
    engine.reset();
  }
  pushClient.reset();
}

LPCTSTR MainUi::GetWindowClassName() const { return u"MainUi"; }

DuiLib::CDuiString MainUi::GetSkinFolder() { return GetSharedSkinFolder(); }

// Uses Resources\skins\mainui_<edition code>.xml when the code is set and the file exists;
// otherwise it uses mainui_by.xml.
DuiLib::CDuiString MainUi::GetSkinFile() {
  const DuiLib::CDuiString name = DuiLib::CDuiString(u"mainui_") + g_editionCode + u".xml";
  if (!g_editionCode.IsEmpty() && FileExists(GetExeDir(0) + u"Resources\\skins\\" + name)) {
    return name;
  }
  return u"mainui_by.xml";
}

LRESULT MainUi::ResponseDefaultKeyEvent(WPARAM wParam) { return wParam == VK_ESCAPE ? 1 : 0; }

void MainUi::InitWindow() {
  g_hMainWnd = m_hWnd;
  refreshPending = false;
  // The quit is only posted, so the rest of the set-up still runs before the message loop reads
  // it.
  if (quitForUpdate) PostQuitMessage(0);

  schoolNameLabel = m_PaintManager.FindControl(u"schoolName");
  logoControl = m_PaintManager.FindControl(u"logo");
  redDotControl = m_PaintManager.FindControl(u"redDot");
  if (DuiLib::CControlUI* title = m_PaintManager.FindControl(u"bookTitle")) {
    title->SetText(EditionTitle(g_editionCode));
  }
  std::vector<std::pair<DuiLib::CDuiString, DuiLib::CControlUI*>> covers;
  for (const BookSlot& slot : BookSlot::All()) {
    covers.emplace_back(slot.BookName(), m_PaintManager.FindControl(slot.BookName()));
  }

  // user was filled by the sign-in that ran during WM_CREATE, so these per-user paths name the
  // signed-in user.
  const DuiLib::CDuiString userFileName = UserFileName(user.userName);
  g_picturesFolder = GetExeDir(0) + u"\\Resources\\skins\\pictures";
  g_schoolPicturePath = g_picturesFolder + u"\\" + userFileName + u".jpg";
  g_noticeFilePath = GetExeDir(0) + userFileName + u"_msg.dat";

  MergeNotice();
  // Cover controls are added only once per process.
  if (g_bookCoverControls.empty()) AddCoverControls(covers);
  RegisterStatePictures();

  blinkPhase = 0;
  // A negative LoadConfig result means no saved list. Every slot then starts NotDownloaded and
  // gets a default download record below.
  const bool listLoaded = LoadConfig() >= 0;
  if (!listLoaded) {
    for (const BookSlot& slot : BookSlot::All()) {
      itemStates[slot.ItemName()] = ItemState::NotDownloaded;
    }
  }
  for (const auto& [item, state] : itemStates) {
    std::optional<BookSlot> slot = BookSlot::FromItem(item);
    std::vector<DuiLib::CControlUI*> controls;
    for (LPCWSTR prefix : kItemControlPrefixes) {
      // An item that maps to no BookSlot still gets five null entries, so every list keeps
      // kItemControlPrefixes' order and length.
      controls.push_back(slot ? m_PaintManager.FindControl(slot->Name(prefix)) : nullptr);
    }
    itemControls[item] = controls;
    if (!listLoaded) downloads[item] = MakeDefaultDownloadRecord();
  }
  for (const auto& entry : itemStates) UpdateItemView(entry.first, false);
  RefreshListedBooks();
  // A download or an unpack left by the last run goes on.
  UpdateProgressPoll();
}

// When the current notice id is greater, the file is overwritten. Otherwise the stored notice,
// read flag included, replaces the current one. With no file, the current notice is written. The
// red dot shows only while readFlag is "0".
void MainUi::MergeNotice() {
  FetchNotice(user.userId, MainEndpoint());
  if (FileExists(g_noticeFilePath)) {
    ReadNoticeFile(g_noticeFilePath);
    if (NoticeIdIsGreater(g_currentNotice.id, g_storedNotice.id)) {
      WriteNoticeFile(g_noticeFilePath);
    } else {
      g_currentNotice = g_storedNotice;
    }
  } else {
    WriteNoticeFile(g_noticeFilePath);
  }
  if (redDotControl) {
    redDotControl->SetVisible(DuiLib::CDuiString(g_currentNotice.readFlag) == u"0");
  }
}

// A file that fails to load or convert is skipped, and the skin keeps whatever image had that
// name. The Bitmaps stay in loaded until the function returns.
void MainUi::RegisterStatePictures() {
  const StatePicture pictures[] = {
      {u"downloading", u"downloading.png"},
      {u"waiting", u"waiting.png"},
      {u"waiting1", u"waiting1.png"},
      {u"yuwen", g_colorPicture},
      {u"download", u"download.png"},
      {u"blackyuwen", g_blackPicture},
      {u"qidai", DuiLib::CDuiString(u"comingsoon_") + g_editionCode + u".jpg"},
  };
  const DuiLib::CDuiString folder = GetExeDir(0) + u"Resources\\skins\\pictures\\";
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> loaded;
  for (const StatePicture& picture : pictures) {
    loaded.push_back(std::make_unique<Gdiplus::Bitmap>((folder + picture.fileName).GetData()));
    Gdiplus::Bitmap& bitmap = *loaded.back();
    HBITMAP handle = nullptr;
    if (bitmap.GetHBITMAP(Gdiplus::Color(0), &handle) != Gdiplus::Ok || !handle) continue;
    m_PaintManager.RemoveImage(picture.imageName, false);
    m_PaintManager.AddImage(picture.imageName, handle, static_cast<int>(bitmap.GetWidth()),
                            static_cast<int>(bitmap.GetHeight()), true, false);
  }
}

// Does nothing until the main window exists. It shows without activating and raises the window to
// the top of the z-order.
void ShowMainWindow() {
  if (!IsWindow(g_hMainWnd)) return;
  ShowWindow(g_hMainWnd, SW_SHOWNOACTIVATE);
  SetWindowPos(g_hMainWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  BringWindowToTop(g_hMainWnd);
  UpdateWindow(g_hMainWnd);
}
