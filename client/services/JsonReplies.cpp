#include "JsonReplies.h"

#include <string>

#include <cjson/cJSON.h>
#include <windows.h>

#include "JsonText.h"

using DuiLib::CDuiString;

namespace {

// The member of an object, matched without regard to case; null when the
// parent is not an object or has no such member.
const cJSON* Member(const cJSON* object, const char* name) {
  if (!cJSON_IsObject(object)) return nullptr;
  return cJSON_GetObjectItem(object, name);
}

// The value of a string member as the ANSI code page holds it: a character
// the code page lacks comes out as its replacement.
bool StringMember(const cJSON* object, const char* name, CDuiString& value) {
  const cJSON* member = Member(object, name);
  if (!cJSON_IsString(member) || !member->valuestring) return false;
  std::string ansi = winapi::Narrow(winapi::FromUtf8(member->valuestring), CP_THREAD_ACP);
  value = CDuiString(winapi::Widen(ansi, CP_THREAD_ACP));
  return true;
}

void CopyStringMember(const cJSON* object, const char* name, WCHAR (&field)[kUserFieldLength]) {
  CDuiString value;
  if (StringMember(object, name, value)) SetUserField(field, value);
}

}  // namespace

CDuiString GetJsonValue(const CDuiString& text, const CDuiString& key) {
  JsonTree root = ParseJsonText(text.str());
  std::string utf8Key = winapi::ToUtf8(key.str());
  CDuiString value;
  StringMember(root.get(), utf8Key.c_str(), value);
  return value;
}

void ParseLoginReply(const CDuiString& reply, UserRecord& record) {
  JsonTree root = ParseJsonText(reply.str());
  const cJSON* user = Member(root.get(), "user");
  if (!user) return;
  CopyStringMember(user, "id", record.userId);
  CopyStringMember(user, "pwd", record.password);
  CopyStringMember(user, "name", record.userName);
  const cJSON* school = Member(user, "school");
  if (!school) return;
  CopyStringMember(school, "schoolName", record.schoolName);
  CopyStringMember(school, "pic", record.schoolPic);
}

void ParseBookList(const CDuiString& reply, std::vector<BookInfo>& list) {
  JsonTree root = ParseJsonText(reply.str());
  const cJSON* books = Member(root.get(), "books");
  if (!cJSON_IsArray(books) || cJSON_GetArraySize(books) == 0) return;
  list.clear();
  const cJSON* element = nullptr;
  cJSON_ArrayForEach(element, books) {
    BookInfo book;
    book.hasName = StringMember(element, "name", book.name);
    StringMember(element, "version", book.version);
    StringMember(element, "path", book.path);
    list.push_back(book);
  }
}
