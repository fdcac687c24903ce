// Unpacking finished packages: the poll starts the unpack thread; what the
// finished unpack changes in the window happens back on the UI thread.
#include "ClientMessages.h"
#include "ClientTexts.h"
#include "DownloadList.h"
#include "Editions.h"
#include "FileHelpers.h"
#include "MainUi.h"
#include "MessageBoxes.h"
#include "UnpackBook.h"

using DuiLib::CDuiString;

namespace {

// Takes the unpack thread's message off the main window's messages, so the
// window's state, controls and list file are only ever changed on its thread.
class UnpackHandOver : public DuiLib::IMessageFilterUI {
 public:
  LRESULT MessageHandler(UINT message, WPARAM, LPARAM lParam, bool& handled) override {
    if (message != WM_UNPACK_FINISHED) return 0;
    handled = true;
    if (g_mainUi) g_mainUi->FinishUnpack(*reinterpret_cast<const UnpackJob*>(lParam));
    return 0;
  }
};

UnpackHandOver g_unpackHandOver;

}  // namespace

void MainUi::StartUnpack(const CDuiString& item) {
  KillTimer(m_hWnd, TIMER_PROGRESS_POLL);
  static bool handOverListening = false;
  if (!handOverListening) handOverListening = m_PaintManager.AddMessageFilter(&g_unpackHandOver);

  g_unpackItem = item;
  auto* job = new UnpackJob;
  if (!MakeUnpackJob(GetExeDir(0), item, downloads[item].path, *job)) {
    delete job;  // a path too long for the file calls: the item stays Downloaded
    return;
  }
  HWND mainWindow = m_hWnd;
  job->finished = [mainWindow](const UnpackJob& done) {
    // Lost when the window is gone: shut-down does not wait for an unpack.
    SendMessageW(mainWindow, WM_UNPACK_FINISHED, 0, reinterpret_cast<LPARAM>(&done));
  };
  HANDLE thread = CreateThread(nullptr, 0, UnpackBookThread, job, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
  } else {
    delete job;
  }
}

void MainUi::FinishUnpack(const UnpackJob& job) {
  AssertUiThread();
  const CDuiString& item = job.item;
  int k = ItemNumber(item, 8);
  if (job.result != 0) {
    // Back to a state from which the book can be fetched again.
    itemStates[item] = ItemState::NotDownloaded;
    UpdateItemView(item, LookupBookEntry(u"book" + item.Mid(8)) != nullptr);
    SaveConfig();
    ShowToast(m_hWnd, kUnpackFailedText);
    return;
  }
  itemStates[item] = ItemState::Unpacked;
  UpdateItemView(item, false);
  if (k >= 1 && k <= kBookCount) {
    BookInfo& slot = bookSlots[k - 1];
    slot.updateAvailable = false;
    for (const BookInfo& entry : serverBooks) {
      CDuiString book = LookupBookName(entry.name);
      if (!book.IsEmpty() && ItemNumber(book, 4) == k) {
        slot.version = entry.version;
        break;
      }
    }
  }
  SaveConfig();
}
