// CFileFind, the MFC file search, over FindFirstFileW (find_first_file.cpp).
#include "atlmfc/CFileFind.h"

// Closes any earlier search first. root_ is the pattern up to its last '\\' or '/', and a null
// pattern means "*.*". The first match goes into ahead_, not current_, so FindNextFile must run
// before any Get method sees a file.
BOOL CFileFind::FindFile(LPCWSTR pattern, DWORD) {
  Close();
  CString text = pattern ? CString(pattern) : CString(u"*.*");
  int slash = std::max(text.ReverseFind(u'\\'), text.ReverseFind(u'/'));
  root_ = slash < 0 ? CString() : text.Left(slash);
  find_ = FindFirstFileW(text, &ahead_);
  hasAhead_ = find_ != INVALID_HANDLE_VALUE;
  return hasAhead_ ? TRUE : FALSE;
}

// Promotes the look-ahead entry to current and fetches the next one. FALSE means the current entry
// is the last match, and it is still valid, so callers process it after the test.
BOOL CFileFind::FindNextFile() {
  if (!hasAhead_) return FALSE;
  current_ = ahead_;
  hasCurrent_ = true;
  hasAhead_ = ::FindNextFileW(find_, &ahead_) != FALSE;
  return hasAhead_ ? TRUE : FALSE;
}

void CFileFind::Close() {
  if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
  find_ = INVALID_HANDLE_VALUE;
  hasCurrent_ = hasAhead_ = false;
  root_.Empty();
}

CString CFileFind::GetFileName() const { return hasCurrent_ ? CString(current_.cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  if (!hasCurrent_) return CString();
  return root_.IsEmpty() ? GetFileName() : root_ + u"\\" + GetFileName();
}

BOOL CFileFind::IsDirectory() const {
  return hasCurrent_ && (current_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const {
  CString name = GetFileName();
  return IsDirectory() && (name == u"." || name == u"..") ? TRUE : FALSE;
}
