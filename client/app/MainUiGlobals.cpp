// The main window's process-wide values, apart from the window class, so
// that the windows which only reach the main window by its handle do not
// bring the whole class along.
#include "FileHelpers.h"
#include "MainUi.h"

HWND g_hMainWnd = nullptr;
DuiLib::CDuiString g_picturesFolder;
DuiLib::CDuiString g_schoolPicturePath;
DuiLib::CDuiString g_defaultLogoPath = GetExeDir(0) + u"Resources\\skins\\pictures\\logo.png";
DuiLib::CDuiString g_noticeFilePath;
bool g_pushStarted = false;
