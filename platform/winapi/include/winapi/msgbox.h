// The system message box. Until a window framework installs its presenter
// the box is the caption and text on standard error, answered with IDOK.
#pragma once

#include "winapi/types.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace winapi {
using MessageBoxPresenter = int (*)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Lets a window framework show real boxes; null restores the text form.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
}  // namespace winapi
