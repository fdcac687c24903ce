// The progress poll's status queries, made without waiting: aria2 does not
// answer while it flushes a finished file to disk (a second or more for a
// large package), and the window must go on answering meanwhile. Each poll
// takes the answers that have come to the queries of the polls before and
// asks again, one query per download per poll, over connections kept from
// one poll to the next.
#pragma once

#include <dui/UIlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Fetchor.h"

class StatusPoller {
 public:
  struct Download {
    DuiLib::CDuiString item;
    std::string gid;
  };
  struct Answer {
    DuiLib::CDuiString item;
    std::string gid;  // the gid asked about
    DLState state;
  };

  // The answers that have come since the last call, each given once. After
  // a pause of the poll, the answers to queries asked before it are dropped
  // rather than shown late.
  std::vector<Answer> TakeAnswers();
  // Asks about each download whose last query is answered.
  void Ask(const std::vector<Download>& downloads);

 private:
  struct Query {
    FetchorStatusQuery query;
    std::string gid;
  };
  std::map<DuiLib::CDuiString, std::unique_ptr<Query>> queries_;
  std::chrono::steady_clock::time_point lastTaken_;
};
