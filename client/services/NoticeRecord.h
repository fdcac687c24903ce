// The server's current notice of the signed-in user, kept in the program
// folder as <user name>_msg.dat (2192 bytes of UTF-16 fields).
#pragma once

#include <windows.h>

#include <dui/UIString.h>

#include "ServerEndpoint.h"

struct NoticeRecord {
  WCHAR title[20];
  WCHAR id[20];  // a newer notice has an id that compares greater
  WCHAR content[1024];
  WCHAR readFlag[2];  // "0" unread, "1" read
  WCHAR reserved[30];  // carried along unchanged
};
static_assert(sizeof(NoticeRecord) == 2192, "the notice file holds exactly one record");

// The notice as the server last sent it, and the one read from the file.
extern NoticeRecord g_currentNotice;
extern NoticeRecord g_storedNotice;

// Asks the server for the user's notice and fills the current notice; a reply
// holding "null" leaves it as it was.
void FetchNotice(const DuiLib::CDuiString& userId,
                 const ServerEndpoint& endpoint = ServicesEndpoint());

// Writes the current notice; false when the file cannot be created or
// written whole.
bool WriteNoticeFile(const DuiLib::CDuiString& path);
// Reads the file into the stored notice; false when it cannot be opened.
bool ReadNoticeFile(const DuiLib::CDuiString& path);
