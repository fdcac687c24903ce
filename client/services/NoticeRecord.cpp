/*
 * g_currentNotice holds the notice as fetched and g_storedNotice holds the copy on disk.
 * FetchNotice fills the first, WriteNoticeFile saves its raw bytes with owner-only access, and
 * ReadNoticeFile loads the second.
 */
#include "NoticeRecord.h"

#include <cstdio>

#include "JsonReplies.h"
#include "SaveWholeFile.h"

using DuiLib::CDuiString;

NoticeRecord g_currentNotice = {};
NoticeRecord g_storedNotice = {};

namespace {

template <size_t N>
void SetField(WCHAR (&field)[N], const CDuiString& text) {
  // The bound is the array's own length, taken from its type.
  swprintf_s(field, N, u"%s", text.GetData());
}

template <size_t N>
void Terminate(WCHAR (&field)[N]) {
  field[N - 1] = 0;
}

}  // namespace

void FetchNotice(const CDuiString& userId, const ServerEndpoint& endpoint) {
  CDuiString reply = endpoint.GetNotice(userId);
  // A "null" anywhere in the reply, even inside a text, keeps the previous notice. Otherwise each
  // member the reply lacks is written as empty text.
  if (reply.Find(u"null") >= 0) return;
  SetField(g_currentNotice.title, GetJsonValue(reply, u"title"));
  SetField(g_currentNotice.id, GetJsonValue(reply, u"id"));
  SetField(g_currentNotice.content, GetJsonValue(reply, u"content"));
  // A freshly fetched notice always starts unread.
  SetField(g_currentNotice.readFlag, u"0");
}

bool WriteNoticeFile(const CDuiString& path) {
  return SaveWholeFile(path, &g_currentNotice, sizeof(g_currentNotice), FileAccess::kOwnerOnly) ==
         FileSave::kSaved;
}

bool ReadNoticeFile(const CDuiString& path) {
  FILE* file = _wfopen(path, u"rb+");
  if (!file) return false;
  // The read count is not checked. In a short file, the fields past its end keep what the stored
  // notice held before.
  fread(&g_storedNotice, 1, sizeof(g_storedNotice), file);
  fclose(file);
  // A short or foreign file must still leave every text field terminated.
  Terminate(g_storedNotice.title);
  Terminate(g_storedNotice.id);
  Terminate(g_storedNotice.content);
  Terminate(g_storedNotice.readFlag);
  return true;
}
