// Unpacking a finished book package into the book's cache folder, on a
// thread of its own, one book at a time.
#pragma once

#include <dui/UIString.h>
#include <windows.h>

#include <atomic>
#include <string>

// No unpack is working. Taken and given back by the unpack thread in one
// step each, so two threads can never both work.
extern std::atomic<bool> g_unpackIdle;

// Everything one unpack works on, fixed on the UI thread before the thread
// starts, so a later start request cannot change a running unpack. An
// UnpackWorker owns it and keeps it until the thread has ended.
struct UnpackJob {
  DuiLib::CDuiString item;         // "download1" ... "download12"
  // The download's package (BookSlot::ArchivePath); empty when its name is
  // not one plain file name: such a package is neither unpacked nor
  // deleted, and the unpack fails.
  DuiLib::CDuiString archivePath;
  DuiLib::CDuiString destination;  // program folder + "MyCaChe\book" + the item number
  HWND notify = nullptr;           // told with WM_UNPACK_FINISHED when the thread is done
  bool unpacked = false;           // the thread got to unpack (no other unpack was working)
  int result = 0;                  // Un7z's result once unpacked
};

// Fills job's paths for item from the engine's path of its download (the
// file name is the part after the last "/"). False when the item carries no
// number from 1 to 12 or a path would pass 259 characters.
bool MakeUnpackJob(const DuiLib::CDuiString& programFolder, const DuiLib::CDuiString& item,
                   const std::string& downloadPath, UnpackJob& job);

// Thread start routine for one UnpackJob. Unpacks the archive (a failed
// unpack leaves no book folder), then posts WM_UNPACK_FINISHED to the job's
// window and touches nothing more: the archive stays for the starter, which
// deletes it once the book's new state is recorded. Does nothing but the
// message when another unpack is working.
DWORD WINAPI UnpackBookThread(LPVOID job);
