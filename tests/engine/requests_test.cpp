/*
 * Checks the text the engine builds for aria2's JSON-RPC interface and how it reads aria2's
 * replies. Call bodies come from two builders: the general ones serialise compactly with sorted
 * member names, while the add-download body keeps its own fixed layout. Both put the token, when
 * it is not empty, before the other parameters and escape every text as JSON. Status queries
 * travel as a GET address instead of a body. The reply rules extract a new download's GID or
 * recognise a refusal, and return no answer for anything malformed.
 */
#include <gtest/gtest.h>

#include <string>

#include "AriaReplies.h"
#include "AriaRequests.h"
#include "base64encoder.h"

namespace {

using aria2rpc::AddedGid;
using aria2rpc::RefusedWithMessage;

// The token is passed with its "token:" prefix already attached and is written verbatim as the
// first parameter; an empty token adds no parameter at all.
const std::string Token = "token:s3cr3t";

TEST(RequestTextTest, EndpointIsLoopbackJsonRpc) {
  EXPECT_EQ(aria2rpc::EndpointAddress(10086), "http://127.0.0.1:10086/jsonrpc");
  EXPECT_EQ(aria2rpc::EndpointAddress(10087), "http://127.0.0.1:10087/jsonrpc");
}

// Without a token, the members come out as id, jsonrpc, method, params, alphabetically and without
// spaces, with id fixed at 1; a call with no arguments has no params member rather than an empty
// array.
TEST(RequestTextTest, SerialisedRequestsAreCompactAndSortedByName) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {aria2rpc::GidCallBody("aria2.pause", "", "G"),
       R"({"id":1,"jsonrpc":"2.0","method":"aria2.pause","params":["G"]})"},
      {aria2rpc::GidCallBody("aria2.unpause", "", "2089b05ecca3d829"),
       R"({"id":1,"jsonrpc":"2.0","method":"aria2.unpause","params":["2089b05ecca3d829"]})"},
      {aria2rpc::GidCallBody("aria2.remove", "", "G"),
       R"({"id":1,"jsonrpc":"2.0","method":"aria2.remove","params":["G"]})"},
      {aria2rpc::CallBody("aria2.tellWaiting", "", {0, 9999}),
       R"({"id":1,"jsonrpc":"2.0","method":"aria2.tellWaiting","params":[0,9999]})"},
      {aria2rpc::CallBody("aria2.tellStopped", "", {0, 9999}),
       R"({"id":1,"jsonrpc":"2.0","method":"aria2.tellStopped","params":[0,9999]})"},
      {aria2rpc::CallBody("aria2.tellActive", ""),
       R"({"id":1,"jsonrpc":"2.0","method":"aria2.tellActive"})"},
      {aria2rpc::CallBody("aria2.saveSession", ""),
       R"({"id":1,"jsonrpc":"2.0","method":"aria2.saveSession"})"},
      {aria2rpc::CallBody("aria2.shutdown", ""),
       R"({"id":1,"jsonrpc":"2.0","method":"aria2.shutdown"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

// With a token but no arguments, as for saveSession, params becomes a one-element array holding
// just the token.
TEST(RequestTextTest, TheTokenLeadsEveryParameterList) {
  EXPECT_EQ(aria2rpc::GidCallBody("aria2.pause", Token, "G"),
            R"({"id":1,"jsonrpc":"2.0","method":"aria2.pause","params":["token:s3cr3t","G"]})");
  EXPECT_EQ(aria2rpc::CallBody("aria2.tellWaiting", Token, {0, 9999}),
            R"({"id":1,"jsonrpc":"2.0","method":"aria2.tellWaiting","params":["token:s3cr3t",0,9999]})");
  EXPECT_EQ(aria2rpc::CallBody("aria2.saveSession", Token),
            R"({"id":1,"jsonrpc":"2.0","method":"aria2.saveSession","params":["token:s3cr3t"]})");
}

// The uri is wrapped in an inner array, which is aria2's list of mirrors for one download, and the
// token goes outside that inner array.
TEST(RequestTextTest, AddBodyKeepsItsOwnMemberOrderAndBlanks) {
  EXPECT_EQ(aria2rpc::AddUriBody("http://h/f.7z", ""),
            R"({"jsonrpc":"2.0", "id" : 1,"method" : "aria2.addUri", "params" : [["http://h/f.7z"]]})");
  // An empty uri is not refused: the result is still the full 72-character frame, with an empty
  // JSON string inside [[ ]].
  EXPECT_EQ(aria2rpc::AddUriBody("", "").size(), 72u);
  EXPECT_EQ(aria2rpc::AddUriBody("http://h/f.7z", Token),
            R"({"jsonrpc":"2.0", "id" : 1,"method" : "aria2.addUri", "params" : ["token:s3cr3t",["http://h/f.7z"]]})");
}

TEST(RequestTextTest, TextsAreEscapedAsJson) {
  const struct {
    std::string raw, written;
  } cases[] = {
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"a\nb\tc\x01", R"("a\nb\tc\u0001")"},
      {"\b\f\r\x1F", R"("\b\f\r\u001f")"},
      {"\xE8\xAF\xBE", "\"\xE8\xAF\xBE\""},  // UTF-8 passes through
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aria2rpc::AddUriBody(c.raw, ""),
              R"({"jsonrpc":"2.0", "id" : 1,"method" : "aria2.addUri", "params" : [[)" + c.written +
                  "]]}");
    EXPECT_EQ(aria2rpc::GidCallBody("aria2.pause", "", c.raw.c_str()),
              R"({"id":1,"jsonrpc":"2.0","method":"aria2.pause","params":[)" + c.written + "]}");
  }
}

// For the general builder only the opening is pinned, so invalid UTF-8 just has to yield a body
// rather than an empty or failed result.
TEST(RequestTextTest, BytesThatAreNotUtf8DoNotFailTheRequest) {
  std::string body = aria2rpc::GidCallBody("aria2.pause", "", "\xC0\xFF");
  EXPECT_EQ(body.rfind(R"({"id":1,"jsonrpc":"2.0","method":"aria2.pause","params":[")", 0), 0u);
  // The add body is the engine's own text: a uri in another encoding (a GBK
  // file name) reaches aria2 byte for byte.
  EXPECT_EQ(aria2rpc::AddUriBody("http://h/\xD3\xEF\xCE\xC4\x7F.7z", ""),
            "{\"jsonrpc\":\"2.0\", \"id\" : 1,\"method\" : \"aria2.addUri\", \"params\" : "
            "[[\"http://h/\xD3\xEF\xCE\xC4\x7F.7z\"]]}");
}

// method and id are plain query fields, while the params JSON array is base64-encoded and then
// percent-encoded, so base64's '=' padding appears as %3D.
TEST(StatusQueryTest, ParametersGoBase64ThenPercentEncoded) {
  const std::string endpoint = "http://127.0.0.1:10086/jsonrpc";
  EXPECT_EQ(aria2rpc::StatusQueryAddress(endpoint, "", "abc"),
            endpoint + "?method=aria2.tellStatus&id=1&params=WyJhYmMiXQ%3D%3D");
  // ["token:s3cr3t","2089b05ecca3d829"]
  EXPECT_EQ(aria2rpc::StatusQueryAddress(endpoint, Token, "2089b05ecca3d829"),
            endpoint +
                "?method=aria2.tellStatus&id=1&params="
                "WyJ0b2tlbjpzM2NyM3QiLCIyMDg5YjA1ZWNjYTNkODI5Il0%3D");
}

// A hand-edited secret may hold any byte; the query's parameters must stay
// the JSON array aria2 expects.
TEST(StatusQueryTest, TheTokenIsWrittenAsAJsonText) {
  // Each case is checked by undoing the encoding: strip the fixed prefix, percent-decode, then
  // base64-decode, and compare the result with the JSON array aria2 should see.
  const std::string endpoint = "http://127.0.0.1:10086/jsonrpc";
  const std::string prefix = endpoint + "?method=aria2.tellStatus&id=1&params=";
  struct Case {
    std::string token, params;
  } cases[] = {
      {"token:s3cr3t", R"(["token:s3cr3t","2089b05ecca3d829"])"},
      {"token:a\"b", R"(["token:a\"b","2089b05ecca3d829"])"},
      {"token:a\\b", R"(["token:a\\b","2089b05ecca3d829"])"},
      {"token:\"],\"x", R"(["token:\"],\"x","2089b05ecca3d829"])"},
      {"token:tab\there", R"(["token:tab\there","2089b05ecca3d829"])"},
      {"token:\xE5\xAF\x86", "[\"token:\xE5\xAF\x86\",\"2089b05ecca3d829\"]"},
  };
  for (const Case& c : cases) {
    std::string address = aria2rpc::StatusQueryAddress(endpoint, c.token, "2089b05ecca3d829");
    ASSERT_EQ(address.rfind(prefix, 0), 0u) << c.token;
    // The case with ], in it would close the array early and inject a member if the token were not
    // escaped.
    EXPECT_EQ(base64_decode(UrlDecode(address.substr(prefix.size()))), c.params) << c.token;
  }
}

// A GID is returned only when result is a JSON string and the reply has no error member at all;
// even "error":null disqualifies it.
TEST(ReplyRuleTest, AddReplyGivesTheGidOnlyForATextResultWithoutError) {
  const struct {
    std::string reply;
    std::optional<std::string> gid;
  } cases[] = {
      {R"({"id":1,"jsonrpc":"2.0","result":"2089b05ecca3d829"})", "2089b05ecca3d829"},
      {R"({"id":1,"jsonrpc":"2.0","result":12})", std::nullopt},
      {R"({"id":1,"jsonrpc":"2.0","error":{"code":1,"message":"No URI to download."}})", std::nullopt},
      {R"({"result":"abc","error":null})", std::nullopt},  // an error member of any kind
      {R"({"id":1})", std::nullopt},
      {"", std::nullopt},
      {"<html>busy</html>", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AddedGid(c.reply), c.gid) << c.reply;
}

// Only an error that is an object whose message is a string counts; an error without a message, or
// one given as a bare string, is not treated as a refusal.
TEST(ReplyRuleTest, OnlyAnErrorObjectWithATextMessageIsARefusal) {
  const struct {
    std::string reply;
    bool refused;
  } cases[] = {
      {R"({"id":1,"error":{"code":1,"message":"GID 0 is not found"}})", true},
      {R"({"id":1,"error":{"code":1,"message":7}})", false},
      {R"({"id":1,"error":{"code":1}})", false},
      {R"({"id":1,"error":"broken"})", false},
      {R"({"id":1,"result":"OK"})", false},
      {"", false},
      {"not json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusedWithMessage(c.reply), c.refused) << c.reply;
}

// Replies nested 200,000 deep neither give a GID nor count as a refusal.
TEST(ReplyRuleTest, DeeplyNestedRepliesAreNoAnswer) {
  // Each unit opens a level that is never closed, so the text is both very deep and unterminated.
  for (const std::string unit : {"[", "{\"result\":", "{\"error\":"}) {
    std::string nested;
    for (int i = 0; i < 200000; ++i) nested += unit;
    EXPECT_EQ(AddedGid(nested), std::nullopt) << unit;
    EXPECT_FALSE(RefusedWithMessage(nested)) << unit;
  }
}

}  // namespace
