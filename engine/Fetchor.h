// The download engine: drives an aria2 process over its JSON-RPC interface.
// One source builds two libraries, libFetchor.so for the client (RPC port
// 10086) and libFetchor1.so for the updater (RPC port 10087).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "winapi/types.h"

#define FETCHOR_API __attribute__((visibility("default")))

// One download as aria2 reports it.
struct FETCHOR_API DLState {
  std::string path;    // aria2's local path of the first file without its first 10 bytes
  std::string gid;     // aria2's download id; "error" when nothing describes a download
  std::string status;  // aria2's status word ("active", "paused", "complete", ...)
  std::string uri;     // first URI of the first file
  int totalLength = 0;
  float progress = 0.0f;  // completed / total, 0 when the total is unknown
};

// Stateless: every object shares the process's engine state and aria2 process.
// Calls must come from one thread at a time. Requests reach only the aria2
// that Initbg started, while it listens: before, or after a failed Initbg,
// they send nothing and give the results of an unanswered request.
class FETCHOR_API Fetchor {
 public:
  Fetchor();
  ~Fetchor();
  Fetchor& operator=(const Fetchor& other);

  // Starts aria2 hidden from aria2Folder (ends in "\"), downloading into
  // downloadFolder (no trailing "\"). False, after a message box, when its
  // secret cannot be kept, the process cannot be created, or something else
  // holds its port. The first request waits until aria2 listens on
  // 127.0.0.1; when it never does there, aria2 is ended and the same box
  // shows then.
  bool Initbg(const WCHAR* aria2Folder, const WCHAR* downloadFolder);

  std::string downLoad(const char* uri);  // the new GID, or "error"
  DLState GetDLState(const char* gid);    // gid "error" when unknown or unanswered
  std::vector<DLState> GetActiveListDLState();
  std::vector<DLState> GetWaitingListDLState();
  std::vector<DLState> GetStoppedListDLState();
  // False only when aria2 refuses with an error message; true otherwise,
  // also when aria2 does not answer.
  bool Pause(const char* gid);
  bool UnPause(const char* gid);
  bool reMove(const char* gid);
  void reMoveAll();
  // Saves aria2's session and shuts aria2 down.
  void destroy();
};

class PendingGet;

// GetDLState for a poll that must not wait for aria2 (which does not answer
// while it flushes a finished file to disk): Ask sends the same status query
// over a connection kept from one query to the next and returns at once;
// Answer, called on later polls, moves the query on and gives the state once
// the answer is in. One query at a time; calls come from one thread.
class FETCHOR_API FetchorStatusQuery {
 public:
  FetchorStatusQuery();
  ~FetchorStatusQuery();
  FetchorStatusQuery(const FetchorStatusQuery&) = delete;
  FetchorStatusQuery& operator=(const FetchorStatusQuery&) = delete;

  // False while the last query is unanswered.
  bool Ask(const char* gid);
  // True, with the state as GetDLState gives it (gid "error" when aria2 did
  // not answer within the request time-out), once the answer has come.
  bool Answer(DLState* state);

 private:
  std::unique_ptr<PendingGet> pending_;
  // The address of the last query, kept while its gid and the RPC secret
  // stay the same; and the buffer its answers come into.
  std::string gid_;
  std::string token_;
  std::string address_;
  std::string reply_;
};
