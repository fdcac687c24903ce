#include "JsonReplies.h"

#include <memory>
#include <string>

#include <cjson/cJSON.h>
#include <windows.h>

using DuiLib::CDuiString;

namespace {

using JsonTree = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int HexValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  if (c <= u'F') return c - u'A' + 10;
  return c - u'a' + 10;
}

// Non-ASCII escapes written as the characters themselves. The parser would
// refuse the whole reply for an escaped lone surrogate; resolved here, it
// only turns its own value's character into the replacement.
std::u16string ResolveNonAsciiEscapes(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c != u'\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    if (text[i + 1] == u'u' && i + 5 < text.size() && IsHexDigit(text[i + 2]) &&
        IsHexDigit(text[i + 3]) && IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5])) {
      char16_t unit = static_cast<char16_t>((HexValue(text[i + 2]) << 12) |
                                            (HexValue(text[i + 3]) << 8) |
                                            (HexValue(text[i + 4]) << 4) | HexValue(text[i + 5]));
      if (unit >= 0x80) {
        out += unit;
        i += 5;
        continue;
      }
    }
    // Any other escape stays as it is, its second character included, so that
    // an escaped backslash is never taken for the start of an escape.
    out += c;
    out += text[i + 1];
    ++i;
  }
  return out;
}

// The reply is parsed as the Unicode text it is: in a double-byte code page
// many characters have "\" as their second byte, which the parser would
// take for an escape.
JsonTree Parse(const CDuiString& reply) {
  std::string utf8 = winapi::ToUtf8(ResolveNonAsciiEscapes(reply.str()));
  return JsonTree(cJSON_Parse(utf8.c_str()), cJSON_Delete);
}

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
  JsonTree root = Parse(text);
  std::string utf8Key = winapi::ToUtf8(key.str());
  CDuiString value;
  StringMember(root.get(), utf8Key.c_str(), value);
  return value;
}

void ParseLoginReply(const CDuiString& reply, UserRecord& record) {
  JsonTree root = Parse(reply);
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
  JsonTree root = Parse(reply);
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
