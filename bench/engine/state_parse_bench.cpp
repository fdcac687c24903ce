// Prints how long reading aria2 status lists of growing length takes, whole
// and up to the first record (what a status query needs).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "StateParser.h"

namespace {

std::string ListReply(size_t count) {
  std::string reply = R"({"id":1,"jsonrpc":"2.0","result":[)";
  for (size_t i = 0; i < count; ++i) {
    if (i) reply += ",";
    reply += R"({"gid":")" + std::to_string(i) +
             R"(","status":"active","totalLength":"100","completedLength":"25",)"
             R"("files":[{"path":"/tmp/P/KJ_DowndLoads/book.7z","uris":[{"uri":"http://h/b.7z"}]}]})";
  }
  return reply + "]}";
}

double Milliseconds(size_t count, size_t limit) {
  std::string reply = ListReply(count);
  auto start = std::chrono::steady_clock::now();
  size_t records = ParseStateList(reply, limit).size();
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  if (records == 0 && count > 0) std::printf("(no records read)\n");
  return took.count();
}

}  // namespace

int main() {
  std::printf("%10s %14s %14s\n", "entries", "whole list ms", "first only ms");
  for (size_t count : {1000u, 10000u, 60000u, 300000u}) {
    std::printf("%10zu %14.1f %14.1f\n", count, Milliseconds(count, SIZE_MAX), Milliseconds(count, 1));
  }
  return 0;
}
