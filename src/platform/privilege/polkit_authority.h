#pragma once
// The product's authority: polkit's CheckAuthorization over the system bus,
// for the requesting process (pid, start time, uid) and one action, with user
// interaction allowed, so polkit may ask the user for an administrator's
// password. Anything short of a clear yes (no bus, no polkit, a timeout, an
// unexpected answer) is a no. The refusal says which no: the rules', a
// password that no authentication agent could ask for, or a prompt the user
// dismissed.
//
// authorizeAsync() holds no thread while polkit decides: its checks are
// asynchronous calls, each with the timeout, on a thread of this authority's
// own (started by the first such check) that serves any number of them.
// Answers run on that thread one at a time: an answer hands long work to a
// queue. A check that times out is taken back from polkit, which closes its
// password dialog. A check keeps its authority alive until it is answered,
// so the authority is never destroyed with a check unanswered; when the bus
// goes away, every check waiting on it is answered "unavailable".
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/privilege/authority.h"

namespace platform {

class BusCallThread;

class PolkitAuthority final : public Authority {
 public:
  explicit PolkitAuthority(std::string actionId, std::chrono::seconds timeout = std::chrono::minutes(5));
  ~PolkitAuthority() override;

  bool authorize(const PeerProcess& subject, Refusal& refusal) override;
  void authorizeAsync(const PeerProcess& subject, Answer answer) override;

 private:
  std::string actionId_;
  std::chrono::seconds timeout_;
  std::mutex mutex_;
  std::unique_ptr<BusCallThread> calls_;  // guarded by mutex_
  uint64_t checks_ = 0;                   // guarded by mutex_; names each check for its cancellation
};

}  // namespace platform
