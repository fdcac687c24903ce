// The engine's requests to aria2. Built once per engine library; the
// library's RPC port comes from FETCHOR_RPC_PORT.
#include "Fetchor.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "Aria2Listener.h"
#include "AriaProcess.h"
#include "AriaReplies.h"
#include "AriaRequests.h"
#include "EngineState.h"
#include "PendingGet.h"
#include "RpcPort.h"
#include "RpcTransport.h"
#include "StateParser.h"

namespace {

const int RequestTimeoutSeconds = 100;

const std::string& Endpoint() {
  static const std::string address = aria2rpc::EndpointAddress(RpcPort);
  return address;
}

// Every request goes out only over a connection to the aria2 that Initbg
// started: it carries the secret. A connection that reached another peer
// (a proxy, say) never carries one.
bool ToOwnAria2(const char* peerAddress, int peerPort, bool newConnection) {
  if (std::strcmp(peerAddress, aria2rpc::kLoopbackAddress) != 0 || peerPort != RpcPort)
    return false;
  return !newConnection || ReachesTrustedListener(RpcPort);
}

std::string Post(const std::string& body) {
  AwaitOwnAria2();
  std::string reply;
  RpcPost(Endpoint().c_str(), body, &reply, RequestTimeoutSeconds, ToOwnAria2);
  return reply;
}

std::string Call(const std::string& method, const jsonrpc::Json& params = jsonrpc::Json::array()) {
  return Post(aria2rpc::CallBody(method, RpcToken(), params));
}

// Keeps aria2's session file current after every change; the reply does not matter.
void SaveSession() { Call("aria2.saveSession"); }

// Pause, resume and remove: false only when aria2 refuses with a message.
bool ChangeDownload(const char* method, const char* gid) {
  std::string reply = Post(aria2rpc::GidCallBody(method, RpcToken(), gid));
  if (aria2rpc::RefusedWithMessage(reply)) return false;
  SaveSession();
  return true;
}

// The first record of a status reply, or the record of no download.
DLState StateFromReply(const std::string& reply) {
  std::vector<DLState> states = ParseStateList(reply, 1);
  if (!states.empty()) return states.front();
  DLState none;
  none.gid = "error";
  return none;
}

}  // namespace

Fetchor::Fetchor() { DownloadTable().clear(); }

Fetchor::~Fetchor() = default;

Fetchor& Fetchor::operator=(const Fetchor&) { return *this; }

std::string Fetchor::downLoad(const char* uri) {
  std::string reply = Post(aria2rpc::AddUriBody(uri, RpcToken()));
  std::optional<std::string> gid = aria2rpc::AddedGid(reply);
  if (!gid) return "error";
  SaveSession();
  return *gid;
}

DLState Fetchor::GetDLState(const char* gid) {
  AwaitOwnAria2();
  std::string reply;
  RpcGet(aria2rpc::StatusQueryAddress(Endpoint(), RpcToken(), gid).c_str(), &reply,
         RequestTimeoutSeconds, ToOwnAria2);
  return StateFromReply(reply);
}

std::vector<DLState> Fetchor::GetActiveListDLState() { return ParseStateList(Call("aria2.tellActive")); }

std::vector<DLState> Fetchor::GetWaitingListDLState() {
  return ParseStateList(Call("aria2.tellWaiting", {0, 9999}));
}

std::vector<DLState> Fetchor::GetStoppedListDLState() {
  return ParseStateList(Call("aria2.tellStopped", {0, 9999}));
}

bool Fetchor::Pause(const char* gid) { return ChangeDownload("aria2.pause", gid); }

bool Fetchor::UnPause(const char* gid) { return ChangeDownload("aria2.unpause", gid); }

bool Fetchor::reMove(const char* gid) { return ChangeDownload("aria2.remove", gid); }

void Fetchor::reMoveAll() {
  for (const auto& entry : DownloadTable()) reMove(entry.second.gid.c_str());
  DownloadTable().clear();
}

void Fetchor::destroy() {
  // Gives aria2 a moment to settle the last changes before the final save.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  SaveSession();
  Call("aria2.shutdown");
}

FetchorStatusQuery::FetchorStatusQuery() : pending_(std::make_unique<PendingGet>(ToOwnAria2)) {}

FetchorStatusQuery::~FetchorStatusQuery() = default;

bool FetchorStatusQuery::Ask(const char* gid) {
  if (pending_->running()) return false;
  AwaitOwnAria2();
  if (address_.empty() || gid_ != gid || token_ != RpcToken()) {
    gid_ = gid;
    token_ = RpcToken();
    address_ = aria2rpc::StatusQueryAddress(Endpoint(), token_, gid);
  }
  return pending_->Start(address_, RequestTimeoutSeconds);
}

bool FetchorStatusQuery::Answer(DLState* state) {
  if (!pending_->Finished(&reply_)) return false;
  *state = StateFromReply(reply_);
  return true;
}
