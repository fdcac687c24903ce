// Reading the courseware server's JSON replies. Values come out as the ANSI
// code page holds them; member names match without regard to case, and only
// string members count.
#pragma once

#include <vector>

#include <dui/UIString.h>

#include "BookInfo.h"
#include "UserRecord.h"

// The top-level string member named key, else the empty text.
DuiLib::CDuiString GetJsonValue(const DuiLib::CDuiString& text, const DuiLib::CDuiString& key);

// Copies "user" -> id, pwd, name and "user" -> "school" -> schoolName, pic
// into the record; what the reply lacks stays as it was.
void ParseLoginReply(const DuiLib::CDuiString& reply, UserRecord& record);

// Replaces the list by the reply's "books"; a missing or empty array keeps it.
void ParseBookList(const DuiLib::CDuiString& reply, std::vector<BookInfo>& list);
