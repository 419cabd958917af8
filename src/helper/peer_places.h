#pragma once
// Carries out what the Admission decides about the helper's peers: the
// listener hands each peer over with its user; waiting peers' sockets are
// kept unread, peers given a place are adopted as connections and offered
// to the helper, connections that give up their place are closed, and
// requests are put to the authority as their accounts' turns come, never on
// a thread that others share.
//
// Decisions are made under one lock, for arrivals on the listener's raised
// accepting thread; what they lead to runs on the listener's own thread, so
// the accepting thread starts nothing.
#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "helper/account_map.h"
#include "helper/admission.h"
#include "helper/helper_log.h"
#include "platform/core/unique_fd.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/privilege/authority.h"

namespace helper {

class PeerPlaces : public std::enable_shared_from_this<PeerPlaces> {
 public:
  using Id = Admission::Id;
  // Configures and resumes a connection given a place, or answers false.
  using Offer = std::function<bool(const std::shared_ptr<platform::ipc::Connection>& connection, Id id)>;

  static std::shared_ptr<PeerPlaces> create(platform::UniqueFd listeningSocket, Admission::Caps caps,
                                            AccountMap accounts, std::shared_ptr<platform::Authority> authority,
                                            std::shared_ptr<LogThrottle> log, Offer offer);
  void resume();
  std::string endpoint() const;

  // Puts a request of connection `id` for `peer` to the authority once its
  // account's turn comes. `answer` runs once, on a thread of the
  // authority's, or at once with a no when the connection is leaving.
  void ask(Id id, const platform::PeerProcess& peer, platform::Authority::Answer answer);
  // Work let through on a large message's check.
  void workStarted(Id id);
  void workEnded(Id id);
  // See Admission::exitDue(). Once the exit time has come, `lookAgain`
  // runs whenever a connection closes.
  std::optional<Admission::Clock::time_point> exitDue();
  void whenClosedAtExit(std::function<void()> lookAgain);
  size_t waiting() const;

 private:
  struct Waiting {
    platform::UniqueFd socket;
    uid_t account = 0;
  };
  struct Check {
    platform::PeerProcess peer;
    platform::Authority::Answer answer;
  };

  PeerPlaces(Admission::Caps caps, AccountMap accounts, std::shared_ptr<platform::Authority> authority,
             std::shared_ptr<LogThrottle> log, Offer offer);
  void arrived(platform::UniqueFd client, uid_t user);
  void closed(Id id);
  void answered(Id id, bool yes, platform::Refusal refusal, const platform::Authority::Answer& answer);
  // Hands what is to be done to the listener's own thread.
  void apply(Admission::Steps steps);
  void carryOut(const Admission::Steps& steps);
  void take(Id id);
  // Admission's question, asked under `mutex_`: whether the first call of
  // the peer of `id` is still on its way.
  bool firstCallPendingLocked(Id id) const;
  void startCheck(Id id);
  // Asks the admission again at `at`, once for the earliest time asked.
  void tickAt(Admission::Clock::time_point at);

  const Admission::Caps caps_;
  const AccountMap accounts_;
  const std::shared_ptr<platform::Authority> authority_;
  const std::shared_ptr<LogThrottle> log_;
  const Offer offer_;
  std::shared_ptr<platform::ipc::Listener> listener_;

  mutable std::mutex mutex_;  // guards everything below
  Admission admission_;
  Id nextId_ = 1;
  std::map<Id, Waiting> waiting_;
  std::map<Id, std::weak_ptr<platform::ipc::Connection>> connections_;
  std::map<Id, Check> checks_;
  std::function<void()> lookAgain_;
  std::optional<Admission::Clock::time_point> nextTick_;
};

}  // namespace helper
