/*
 * Checks ParseStateList, which turns an aria2 status reply into DLState records holding path, gid,
 * status, uri, total length and progress. An object result gives one record and an array result
 * gives one per element in order, optionally capped by a limit. Each record is filled member by
 * member: anything missing or of the wrong kind keeps its default, and the gid defaults to
 * "error". Path and uri come only from the first file, and progress is completed divided by total
 * in single precision. Malformed, truncated or non-list replies give no records.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "StateParser.h"

namespace {

// A status object as aria2 writes it; `members` is spliced in verbatim.
std::string Status(const std::string& members) { return "{" + members + "}"; }

// Two files are listed so that the second one is shown to be ignored. The first path loses its
// leading 10 characters, "/tmp/P/KJ_", which leaves "DowndLoads/book1.7z", and progress is
// 500/1000 = 0.5.
const std::string FullStatus = Status(
    R"("gid":"2089b05ecca3d829","status":"active","totalLength":"1000","completedLength":"500",)"
    R"("files":[{"path":"/tmp/P/KJ_DowndLoads/book1.7z","uris":[{"uri":"http://h/book1.7z","status":"used"}]},)"
    R"({"path":"/other/second.bin","uris":[]}])");

struct Expected {
  std::string path, gid, status, uri;
  int totalLength;
  float progress;
};

// progress is compared exactly, so expected values must be computed the same float way, such as
// 1.0f / 3.0f.
void ExpectState(const DLState& state, const Expected& e, const std::string& context) {
  EXPECT_EQ(state.path, e.path) << context;
  EXPECT_EQ(state.gid, e.gid) << context;
  EXPECT_EQ(state.status, e.status) << context;
  EXPECT_EQ(state.uri, e.uri) << context;
  EXPECT_EQ(state.totalLength, e.totalLength) << context;
  EXPECT_EQ(state.progress, e.progress) << context;
}

TEST(ParseStateListTest, StatusReplyGivesOneRecordFromTheFirstFile) {
  std::vector<DLState> states = ParseStateList(R"({"id":"1","jsonrpc":"2.0","result":)" + FullStatus + "}");
  ASSERT_EQ(states.size(), 1u);
  ExpectState(states[0], {"DowndLoads/book1.7z", "2089b05ecca3d829", "active", "http://h/book1.7z", 1000, 0.5f},
              "status reply");
}

// The second element has no files and a total of 0, so path and uri stay empty and progress is 0
// rather than a division by zero.
TEST(ParseStateListTest, ArrayReplyGivesOneRecordPerElementInOrder) {
  std::string second = Status(R"("gid":"b","status":"waiting","totalLength":"0","completedLength":"0")");
  std::vector<DLState> states = ParseStateList(R"({"result":[)" + FullStatus + "," + second + "]}");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].gid, "2089b05ecca3d829");
  ExpectState(states[1], {"", "b", "waiting", "", 0, 0.0f}, "second element");
}

// A list reply of `count` status objects whose gids are their positions.
std::string LongListReply(size_t count) {
  std::string reply = R"({"id":1,"jsonrpc":"2.0","result":[)";
  for (size_t i = 0; i < count; ++i) {
    if (i) reply += ",";
    reply += Status(R"("gid":")" + std::to_string(i) +
                    R"(","status":"active","totalLength":"100","completedLength":"25")");
  }
  return reply + "]}";
}

// Long lists come from a broken or hostile aria2; reading them must stay
// linear so a status query cannot block its caller for minutes.
TEST(ParseStateListTest, LongListsAreReadWholeOrUpToTheLimit) {
  // The limit caps how many records come back: a limit of 0 yields none, and SIZE_MAX lets a list
  // of 300,000 through whole.
  struct Case {
    size_t count, limit, expected;
  } cases[] = {
      {300000, SIZE_MAX, 300000}, {300000, 1, 1}, {60000, 2, 2}, {3, 10, 3}, {0, 1, 0}, {3, 0, 0},
  };
  for (const Case& c : cases) {
    std::string context = std::to_string(c.count) + " limited to " + std::to_string(c.limit);
    std::vector<DLState> states = ParseStateList(LongListReply(c.count), c.limit);
    ASSERT_EQ(states.size(), c.expected) << context;
    // The first, middle and last records are checked. Indices at or past the count are skipped:
    // with 0 expected, index 0 and expected - 1, which wraps to SIZE_MAX, are both skipped.
    for (size_t i : {size_t{0}, c.expected / 2, c.expected - 1}) {
      if (i >= c.expected) continue;
      ExpectState(states[i], {"", std::to_string(i), "active", "", 100, 0.25f}, context);
    }
  }
  // The limit applies to a single-object result too, so a limit of 0 drops it.
  EXPECT_EQ(ParseStateList(R"({"result":)" + FullStatus + "}", 0).size(), 0u);
  EXPECT_EQ(ParseStateList(R"({"result":)" + FullStatus + "}", 1).size(), 1u);
}

// A reply nested 200,000 deep gives nothing and does not exhaust the stack.
TEST(ParseStateListTest, DeeplyNestedRepliesGiveNoRecords) {
  for (const std::string unit : {"[", "{\"result\":", "{\"result\":["}) {
    std::string nested;
    for (int i = 0; i < 200000; ++i) nested += unit;
    EXPECT_TRUE(ParseStateList(nested).empty()) << unit;
    EXPECT_TRUE(ParseStateList(nested, 1).empty()) << unit;
  }
}

// A reply cut short yields nothing rather than a partial record, and an error reply, a scalar or
// null result, or a top-level array also yield nothing.
TEST(ParseStateListTest, RepliesWithoutRecords) {
  const std::string replies[] = {
      "",
      "not json",
      R"({"id":1,"jsonrpc":"2.0","result":[]})",
      R"({"id":1,"jsonrpc":"2.0","error":{"code":1,"message":"GID abc is not found"}})",
      R"({"id":1,"result":"OK"})",
      R"({"id":1,"result":42})",
      R"({"id":1,"result":null})",
      R"(["result"])",
      R"({"result":[{"gid":"a"})",  // cut short
  };
  for (const auto& reply : replies) EXPECT_TRUE(ParseStateList(reply).empty()) << reply;
}

// Paths of 10 characters or fewer leave the path empty, and "0123456789A" keeps only "A". Lengths
// saturate, so 4294967296 becomes INT_MAX; its quotient with 2147483647 is 1.0f because both round
// to 2^31 as floats.
TEST(ParseStateListTest, EachStatusObjectIsReadMemberByMember) {
  const struct {
    std::string members;
    Expected expected;
  } cases[] = {
      {"", {"", "error", "", "", 0, 0.0f}},
      {R"("status":"active","totalLength":"1000")", {"", "error", "active", "", 1000, 0.0f}},
      {R"("gid":"g","totalLength":"0","completedLength":"77")", {"", "g", "", "", 0, 0.0f}},
      {R"("gid":"g","completedLength":"77")", {"", "g", "", "", 0, 0.0f}},
      {R"("gid":"g","totalLength":"3","completedLength":"1")", {"", "g", "", "", 3, 1.0f / 3.0f}},
      {R"("gid":"g","totalLength":"1000","completedLength":"1000")", {"", "g", "", "", 1000, 1.0f}},
      {R"("gid":"g","files":[],"status":"paused")", {"", "g", "paused", "", 0, 0.0f}},
      {R"("files":[{"path":"0123456789"}])", {"", "error", "", "", 0, 0.0f}},
      {R"("files":[{"path":"0123456789A"}])", {"A", "error", "", "", 0, 0.0f}},
      {R"("files":[{"path":""}])", {"", "error", "", "", 0, 0.0f}},
      {R"("files":[{"uris":[{"uri":"u1"},{"uri":"u2"}]}])", {"", "error", "", "u1", 0, 0.0f}},
      {R"("files":[{"uris":[]}])", {"", "error", "", "", 0, 0.0f}},
      // Members of the wrong kind leave their fields alone.
      {R"("gid":7,"status":null,"totalLength":1000,"completedLength":"5")", {"", "error", "", "", 0, 0.0f}},
      {R"("files":{"path":"/0123456789/x"})", {"", "error", "", "", 0, 0.0f}},
      {R"("files":[{"path":12,"uris":{"uri":"u"}}])", {"", "error", "", "", 0, 0.0f}},
      {R"("files":[{"uris":[{"uri":false}]}])", {"", "error", "", "", 0, 0.0f}},
      // Decimal texts are read like atoi, saturating at 32 bits.
      {R"("totalLength":" 12abc")", {"", "error", "", "", 12, 0.0f}},
      {R"("totalLength":"junk")", {"", "error", "", "", 0, 0.0f}},
      {R"("totalLength":"-5","completedLength":"5")", {"", "error", "", "", -5, -1.0f}},
      {R"("totalLength":"4294967296","completedLength":"2147483647")",
       {"", "error", "", "", INT_MAX, 1.0f}},
      {R"("totalLength":"99999999999999999999999")", {"", "error", "", "", INT_MAX, 0.0f}},
      {R"("totalLength":"-99999999999")", {"", "error", "", "", INT_MIN, 0.0f}},
      // cJSON looks members up regardless of letter case.
      {R"("GID":"upper","Status":"active")", {"", "upper", "active", "", 0, 0.0f}},
  };
  for (const auto& c : cases) {
    std::vector<DLState> states = ParseStateList(R"({"result":)" + Status(c.members) + "}");
    ASSERT_EQ(states.size(), 1u) << c.members;
    ExpectState(states[0], c.expected, c.members);
  }
}

// Non-object elements still yield a default record, so record positions stay aligned with the
// reply array.
TEST(ParseStateListTest, ElementsThatAreNotObjectsGiveErrorRecords) {
  std::vector<DLState> states = ParseStateList(R"({"result":[null,5,"text",[1],{"gid":"g"}]})");
  ASSERT_EQ(states.size(), 5u);
  for (size_t i = 0; i < 4; ++i) ExpectState(states[i], {"", "error", "", "", 0, 0.0f}, std::to_string(i));
  EXPECT_EQ(states[4].gid, "g");
}

// totalLength is converted to float before the division, which is why the quotient is not
// 16777215/16777217.
TEST(ParseStateListTest, ProgressIsDividedInSinglePrecision) {
  std::vector<DLState> states =
      ParseStateList(R"({"result":{"totalLength":"16777217","completedLength":"16777215"}})");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].progress, 16777215.0f / 16777216.0f);  // 16777217 rounds to 2^24 as a float
}

}  // namespace
