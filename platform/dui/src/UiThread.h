// The framework's process-wide state has no lock: the paint managers' window
// table, the shared images, the instance and resource paths and the display
// presenter belong to the program's UI thread, the first thread that uses
// any of them. Every window of the framework lives on that thread; other
// threads reach those windows only through SendMessageW and PostMessageW.
// Debug builds check each use and stop the program at the first one made on
// another thread.
#pragma once

namespace DuiLib {

#ifdef NDEBUG
inline void CheckUiThread(const char* /*what*/) {}
#else
void CheckUiThread(const char* what);
#endif

}  // namespace DuiLib
