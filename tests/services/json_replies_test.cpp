/*
 * Checks the readers of JSON replies held as UTF-16 text: a single top-level string lookup, a
 * login reply written into a UserRecord, and a book list written into a vector of BookInfo. The
 * cases require key lookup that ignores case, and prefilled fields or lists left alone when
 * members are missing or of the wrong type. Malformed, deeply nested or huge input must neither
 * fail nor overrun, values are cut to the field, and characters outside the code page become '?'.
 */
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "JsonReplies.h"

namespace {

using DuiLib::CDuiString;

// Turns a WCHAR field into a u16string, so EXPECT_EQ compares the text up to its NUL rather than
// two pointers.
std::u16string Field(const WCHAR* field) { return std::u16string(field); }

// Every field starts with a known value, so a test can tell which fields the parser wrote.
UserRecord Prefilled() {
  return MakeUserRecord(u"old name", u"old pwd", u"true", u"true", u"1.0.0", u"old id",
                        u"old pic", u"old school");
}

TEST(GetJsonValue, ReadsTopLevelStringMembersOnly) {
  // Only string members at the top level count; numbers, literals, nested objects and non-object
  // replies give empty text. The first of two keys that differ only in case wins, and escapes are
  // decoded. A surrogate pair or Korean text becomes '?', and trailing text after a complete
  // object is ignored.
  struct Case {
    std::u16string reply;
    std::u16string key;
    std::u16string expected;
  } cases[] = {
      {u"{\"version\":\"1.2.3\",\"size\":5}", u"VERSION", u"1.2.3"},
      {u"{\"version\":\"1.2.3\",\"size\":5}", u"size", u""},
      {u"{\"version\":\"1.2.3\"}", u"path", u""},
      {u"null", u"version", u""},
      {u"[\"version\"]", u"version", u""},
      {u"{\"a\":{\"version\":\"inner\"}}", u"version", u""},
      {u"{\"t\":true,\"n\":null,\"o\":{},\"l\":[]}", u"t", u""},
      {u"{\"id\":\"first\",\"ID\":\"second\"}", u"id", u"first"},
      {u"{\"title\":\"开学通知\"}", u"title", u"开学通知"},
      {u"{\"title\":\"\\u5f00\\u5b66 \\\"q\\\" \\\\u5f00\"}", u"title", u"开学 \"q\" \\u5f00"},
      {u"{\"title\":\"\\ud83d\\ude00\"}", u"title", u"?"},
      {u"{\"title\":\"한\"}", u"title", u"?"},
      // Not JSON at all, or cut short.
      {u"", u"title", u""},
      {u"<!DOCTYPE html><html>{\"title\":\"x\"}</html>", u"title", u""},
      {u"{\"title\":\"open", u"title", u""},
      {u"{\"title\":", u"title", u""},
      {u"\\u", u"title", u""},
      {u"{\"title\":\"x\"}\\", u"title", u"x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetJsonValue(c.reply, c.key), c.expected) << winapi::ToUtf8(c.reply);
  }
}

TEST(GetJsonValue, SurvivesDeepNestingAndHugeValues) {
  // A hundred thousand opening brackets with nothing closed must give empty text rather than
  // failing.
  std::u16string deep(100000, u'[');
  EXPECT_EQ(GetJsonValue(deep, u"x"), u"");
  for (const std::u16string& unit : {std::u16string(u"["), std::u16string(u"{\"user\":"),
                                     std::u16string(u"{\"books\":[")}) {
    std::u16string nested;
    // Each unit is repeated 200000 times to build unclosed nesting for all three readers. The
    // record and the twelve books must come out untouched.
    for (int i = 0; i < 200000; ++i) nested += unit;
    EXPECT_EQ(GetJsonValue(nested, u"user"), u"");
    UserRecord record = Prefilled();
    ParseLoginReply(nested, record);
    EXPECT_EQ(Field(record.userName), u"old name");
    std::vector<BookInfo> books(12);
    ParseBookList(nested, books);
    EXPECT_EQ(books.size(), 12u);
  }

  // A value of ten million characters comes back whole; its length is compared as an int because
  // GetLength returns one.
  std::u16string value(10 * 1024 * 1024, u'a');
  EXPECT_EQ(GetJsonValue(u"{\"content\":\"" + value + u"\"}", u"content").GetLength(),
            static_cast<int>(value.size()));
}


TEST(ParseLoginReply, FillsTheUserAndLeavesWhatTheReplyLacks) {
  // An id given as a number is not taken, and a user or school that is missing or not an object
  // leaves its prefilled fields. The Korean school name keeps its ASCII part, with one '?' for
  // each lost character.
  struct Case {
    const char* name;
    std::u16string reply;
    std::u16string userName, password, userId, schoolName, schoolPic;
  } cases[] = {
      {"complete",
       u"{\"success\":true,\"user\":{\"id\":\"7\",\"pwd\":\"p+w\",\"name\":\"王 老师\","
       u"\"school\":{\"schoolName\":\"光明小学\",\"pic\":\"http://h/s.png\"}}}",
       u"王 老师", u"p+w", u"7", u"光明小学", u"http://h/s.png"},
      {"keys in any case",
       u"{\"USER\":{\"Id\":\"7\",\"PWD\":\"p\",\"Name\":\"n\",\"School\":{\"SCHOOLNAME\":\"s\","
       u"\"Pic\":\"u\"}}}",
       u"n", u"p", u"7", u"s", u"u"},
      {"id as a number", u"{\"user\":{\"id\":7,\"pwd\":\"p\",\"name\":\"n\"}}", u"n", u"p",
       u"old id", u"old school", u"old pic"},
      {"no school", u"{\"user\":{\"id\":\"7\",\"pwd\":\"p\",\"name\":\"n\"}}", u"n", u"p", u"7",
       u"old school", u"old pic"},
      {"school not an object", u"{\"user\":{\"name\":\"n\",\"school\":\"s\"}}", u"n", u"old pwd",
       u"old id", u"old school", u"old pic"},
      {"user not an object", u"{\"user\":\"n\"}", u"old name", u"old pwd", u"old id",
       u"old school", u"old pic"},
      {"no user", u"{\"success\":false,\"msg\":\"用户不存在\"}", u"old name", u"old pwd",
       u"old id", u"old school", u"old pic"},
      {"not JSON", u"用户不存在", u"old name", u"old pwd", u"old id", u"old school", u"old pic"},
      {"outside the code page", u"{\"user\":{\"school\":{\"schoolName\":\"한국 school\"}}}",
       u"old name", u"old pwd", u"old id", u"?? school", u"old pic"},
  };
  for (const Case& c : cases) {
    UserRecord record = Prefilled();
    ParseLoginReply(c.reply, record);
    EXPECT_EQ(Field(record.userName), c.userName) << c.name;
    EXPECT_EQ(Field(record.password), c.password) << c.name;
    EXPECT_EQ(Field(record.userId), c.userId) << c.name;
    EXPECT_EQ(Field(record.schoolName), c.schoolName) << c.name;
    EXPECT_EQ(Field(record.schoolPic), c.schoolPic) << c.name;
    // The fields a login reply never carries keep their prefilled values in every case.
    EXPECT_EQ(Field(record.savePass), u"true") << c.name;
    EXPECT_EQ(Field(record.directUse), u"true") << c.name;
    EXPECT_EQ(Field(record.version), u"1.0.0") << c.name;
  }
}

TEST(ParseLoginReply, OverlongValuesAreCutToTheField) {
  // Guards on both sides of the record catch a write past a field.
  struct Guarded {
    WCHAR before[8];
    UserRecord record;
    WCHAR after[8];
  } guarded = {};
  guarded.record = Prefilled();
  std::u16string longName(300, u'名');
  std::u16string huge(10 * 1024 * 1024, u'x');
  ParseLoginReply(u"{\"user\":{\"name\":\"" + longName + u"\",\"pwd\":\"" + huge +
                      u"\",\"school\":{\"pic\":\"" + huge + u"\"}}}",
                  guarded.record);
  // Each overlong value is cut to its first 259 characters, whether it is 300 characters long or
  // ten million.
  EXPECT_EQ(Field(guarded.record.userName), longName.substr(0, 259));
  EXPECT_EQ(Field(guarded.record.password), huge.substr(0, 259));
  EXPECT_EQ(Field(guarded.record.schoolPic), huge.substr(0, 259));
  EXPECT_EQ(Field(guarded.record.savePass), u"true");
  // The reply carries no school name, so that field keeps its old value.
  EXPECT_EQ(Field(guarded.record.schoolName), u"old school");
  for (WCHAR c : guarded.before) EXPECT_EQ(c, 0);
  for (WCHAR c : guarded.after) EXPECT_EQ(c, 0);
}

// Twelve named books let a test see whether the list was replaced or left as it was.
std::vector<BookInfo> TwelveBooks() {
  std::vector<BookInfo> books(12);
  for (int i = 0; i < 12; ++i) books[i].name = winapi::FromUtf8("old" + std::to_string(i));
  return books;
}

TEST(ParseBookList, ReplacesTheListOnlyWithANonEmptyArray) {
  std::vector<BookInfo> books = TwelveBooks();
  // Three elements replace the twelve books. A name that is missing or not a string, even under a
  // key in other case, leaves hasName false, and updateAvailable stays false after parsing.
  ParseBookList(
      u"{\"books\":[{\"name\":\"by01\",\"version\":\"1.0.1\",\"path\":\"http://h/by01/\"},"
      u"{\"version\":\"2\",\"path\":\"p\"},{\"NAME\":5,\"Version\":\"3\"}]}",
      books);
  ASSERT_EQ(books.size(), 3u);
  EXPECT_EQ(books[0].name, u"by01");
  EXPECT_EQ(books[0].version, u"1.0.1");
  EXPECT_EQ(books[0].path, u"http://h/by01/");
  EXPECT_TRUE(books[0].hasName);
  EXPECT_FALSE(books[0].updateAvailable);
  EXPECT_EQ(books[1].name, u"");
  EXPECT_FALSE(books[1].hasName);
  EXPECT_EQ(books[1].version, u"2");
  EXPECT_FALSE(books[2].hasName);
  EXPECT_EQ(books[2].version, u"3");

  // An empty array, a missing member, an object, a string, non-JSON text and null each leave the
  // twelve books unchanged.
  for (const char16_t* keeps : {u"{\"books\":[]}", u"{\"success\":true}", u"{\"books\":{\"a\":{}}}",
                                u"{\"books\":\"by01\"}", u"not json", u"null"}) {
    std::vector<BookInfo> twelve = TwelveBooks();
    ParseBookList(keeps, twelve);
    EXPECT_EQ(twelve.size(), 12u) << winapi::ToUtf8(keeps);
    EXPECT_EQ(twelve[11].name, u"old11");
  }
}

TEST(ParseBookList, ElementsThatAreNotObjectsGiveEmptyBooks) {
  std::vector<BookInfo> books;
  // Unlike a value that is not an array, an array of non-objects still replaces the list, with one
  // empty book per element.
  ParseBookList(u"{\"books\":[1,\"by01\",null]}", books);
  ASSERT_EQ(books.size(), 3u);
  for (const BookInfo& book : books) {
    EXPECT_FALSE(book.hasName);
    EXPECT_EQ(book.name, u"");
  }
}

// Characters whose second byte in the ANSI code page is "\" ("錦" is E5 5C),
// once raw and once escaped: the rest of the reply must read as before.
TEST(JsonReplies, CharactersWithABackslashByteKeepTheWholeReply) {
  struct Case {
    std::u16string written;  // the character as the reply carries it
    std::u16string value;    // what the caller gets
  } cases[] = {
      {u"錦", u"錦"},         {u"誠", u"誠"},         {u"運", u"運"},
      {u"謀", u"謀"},         {u"禱", u"禱"},         {u"\\u9326", u"錦"},
      {u"\\u8AA0", u"誠"},    {u"\\u904b", u"運"},    {u"王", u"王"},
  };
  // Each character is placed in the name, the school name, a book version and a notice. A trailing
  // byte read as an escape would show up as a wrong value in a field after it.
  for (const Case& c : cases) {
    std::string label = winapi::ToUtf8(c.written);
    std::u16string signIn = u"{\"success\":true,\"user\":{\"id\":\"7\",\"pwd\":\"p\",\"name\":\"" +
                            c.written + u"老师\",\"school\":{\"schoolName\":\"" + c.written +
                            u"中学\",\"pic\":\"http://h/s.png\"}},\"books\":[{\"name\":\"by01\","
                            u"\"version\":\"" + c.written + u"\",\"path\":\"http://h/by01/\"}]}";
    UserRecord record = Prefilled();
    ParseLoginReply(signIn, record);
    EXPECT_EQ(Field(record.userName), c.value + u"老师") << label;
    EXPECT_EQ(Field(record.schoolName), c.value + u"中学") << label;
    // The fields after the character must still read correctly, which shows the string did not end
    // early.
    EXPECT_EQ(Field(record.userId), u"7") << label;
    EXPECT_EQ(Field(record.schoolPic), u"http://h/s.png") << label;

    std::vector<BookInfo> books = TwelveBooks();
    ParseBookList(signIn, books);
    ASSERT_EQ(books.size(), 1u) << label;
    EXPECT_EQ(books[0].version, c.value) << label;
    EXPECT_EQ(books[0].path, u"http://h/by01/") << label;

    // The content ends with an escaped backslash and an escaped quote after the character, so the
    // decoded value must end in a backslash, b, a quote and c.
    std::u16string notice = u"{\"title\":\"" + c.written + u"\",\"id\":\"3\",\"content\":\"a" +
                            c.written + u"\\\\b\\\"c\"}";
    EXPECT_EQ(GetJsonValue(notice, u"title"), c.value) << label;
    EXPECT_EQ(GetJsonValue(notice, u"id"), u"3") << label;
    EXPECT_EQ(GetJsonValue(notice, u"content"), u"a" + c.value + u"\\b\"c") << label;
  }
}

}  // namespace
