// MFC's folder listing over FindFirstFileW/FindNextFileW (same patterns).
// As in MFC, FindFile starts the search and each FindNextFile moves to the
// next entry, returning FALSE when the entry it moved to is the last one:
//   BOOL more = finder.FindFile(pattern);
//   while (more) { more = finder.FindNextFile(); ... finder.GetFileName() ... }
#pragma once

#include "atlmfc/CString.h"
#include "winapi/files.h"

class CFileFind {
 public:
  CFileFind() = default;
  ~CFileFind() { Close(); }
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // A null pattern lists the current folder ("*.*").
  BOOL FindFile(LPCWSTR pattern = nullptr, DWORD unused = 0);
  BOOL FindNextFile();
  void Close();

  // The entry FindNextFile moved to.
  CString GetFileName() const;
  // The folder part of the pattern, a backslash and the entry's name.
  CString GetFilePath() const;
  CString GetRoot() const { return root_; }
  BOOL IsDirectory() const;
  BOOL IsDots() const;

 private:
  HANDLE find_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW current_ = {};
  WIN32_FIND_DATAW ahead_ = {};
  bool hasCurrent_ = false;
  bool hasAhead_ = false;
  CString root_;
};
