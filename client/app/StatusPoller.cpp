#include "StatusPoller.h"

namespace {
// Far beyond the poll's period even on a busy machine, far below the time a
// user takes to pause a download and resume it.
constexpr std::chrono::seconds kPollPause{1};
}  // namespace

std::vector<StatusPoller::Answer> StatusPoller::TakeAnswers() {
  auto now = std::chrono::steady_clock::now();
  bool paused = now - lastTaken_ > kPollPause;
  lastTaken_ = now;
  std::vector<Answer> answers;
  for (auto& [item, query] : queries_) {
    DLState state;
    if (query->query.Answer(&state) && !paused)
      answers.push_back({item, query->gid, std::move(state)});
  }
  return answers;
}

void StatusPoller::Ask(const std::vector<Download>& downloads) {
  for (const Download& download : downloads) {
    std::unique_ptr<Query>& query = queries_[download.item];
    if (!query) query = std::make_unique<Query>();
    if (query->query.Ask(download.gid.c_str())) query->gid = download.gid;
  }
}
