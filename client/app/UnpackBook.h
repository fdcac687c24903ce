// Unpacking a finished book package into the book's cache folder, on a
// thread of its own, one book at a time.
#pragma once

#include <dui/UIString.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

// No unpack is working. Taken and given back by the unpack thread in one
// step each, so two threads can never both work.
extern std::atomic<bool> g_unpackIdle;
// The item that the last unpack was started for.
extern DuiLib::CDuiString g_unpackItem;

// Everything one unpack works on, fixed on the UI thread before the thread
// starts, so a later start request cannot change a running unpack.
struct UnpackJob {
  DuiLib::CDuiString item;         // "download1" ... "download12"
  // Program folder + "KJ_DowndLoads\" + the download's file name; empty when
  // that name is not one plain file name (IsPlainFileName): such a package is
  // neither unpacked nor deleted, and the unpack fails.
  DuiLib::CDuiString archivePath;
  DuiLib::CDuiString destination;  // program folder + "MyCaChe\book" + the item number
  int result = 0;                  // Un7z's result once unpacked
  // Called on the unpack thread once the package is unpacked (result 0) or
  // failed and its partial folder removed; the archive is deleted after it
  // returns. The main window hands this over to its UI thread.
  std::function<void(const UnpackJob&)> finished;
};

// Fills job's paths for item from the engine's path of its download (the
// file name is the part after the last "/"). False when the item carries no
// number from 1 to 12 or a path would pass 259 characters.
bool MakeUnpackJob(const DuiLib::CDuiString& programFolder, const DuiLib::CDuiString& item,
                   const std::string& downloadPath, UnpackJob& job);

// Thread start routine; takes ownership of the UnpackJob it is given. Drops
// the job when another unpack is working, and when the archive is missing.
DWORD WINAPI UnpackBookThread(LPVOID job);
