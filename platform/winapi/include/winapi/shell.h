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

// File operations of the shell; only deletion is provided.
#define FO_DELETE 0x0003
#define FOF_SILENT 0x0004
#define FOF_NOCONFIRMATION 0x0010
#define FOF_NOERRORUI 0x0400
typedef WORD FILEOP_FLAGS;
typedef struct _SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;  // one or more paths, each ended by a NUL, the list by one more
  LPCWSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;

// FO_DELETE: deletes every path of pFrom (taken as it stands: no wildcards),
// a folder with everything in it, permanently and without asking or showing
// anything, whatever the flags. A link, there or anywhere below, is removed
// as a link: nothing it leads to is touched. Every name and depth below the
// folder is reached, also names that the file calls refuse (device names,
// trailing full stops, names that are no valid UTF-8) and paths beyond
// MAX_PATH; what cannot be deleted stays and the rest goes on. Returns 0 when
// every path is gone, ERROR_FILE_NOT_FOUND when one was not there, another
// nonzero error code when something stays (ERROR_INVALID_PARAMETER for
// another operation). fAnyOperationsAborted is set to FALSE.
int SHFileOperationW(LPSHFILEOPSTRUCTW operation);
