// The shell: opening files, programs and addresses, and path helpers.
#pragma once

#include "winapi/showcmd.h"
#include "winapi/types.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// The verb "open" (or null): a program file is started with the parameters
// split by the Windows rules (winapi::SplitArguments) into its argument
// vector, no shell involved; an address ("scheme:...") or any other file or
// folder is handed to the desktop's opener (xdg-open). Mapped-drive paths in
// the parameters go over in POSIX form.
//
// A parameter can become an option of the started program only when it was
// given as one: a parameter that begins with "-" inside quotes (an address
// passed as one quoted argument) goes over as "./-..." , the same relative
// reference in a form no program takes for an option. A file or document
// always goes over as an absolute path.
//
// The directory (either path form) is the program's working folder. Returns
// a value above 32 on success, else SE_ERR_FNF, SE_ERR_PNF,
// SE_ERR_ACCESSDENIED or SE_ERR_NOASSOC (another verb). The show command is
// left to the started program.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand);

// Removes the last path element and the backslash before it; a drive root
// keeps its backslash ("C:\file" gives "C:\"). TRUE when something was
// removed.
BOOL PathRemoveFileSpecW(LPWSTR path);
