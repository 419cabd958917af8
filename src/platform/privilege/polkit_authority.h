#pragma once
// The product's authority: polkit's CheckAuthorization over the system bus,
// for the requesting process (pid, start time, uid) and one action, with user
// interaction allowed, so polkit may ask the user for an administrator's
// password. Anything short of a clear yes (no bus, no polkit, a timeout, an
// unexpected answer) is a no. The refusal says which no: the rules', a
// password that no authentication agent could ask for, or a prompt the user
// dismissed.
#include <chrono>
#include <string>

#include "platform/privilege/authority.h"

namespace platform {

class PolkitAuthority final : public Authority {
 public:
  explicit PolkitAuthority(std::string actionId, std::chrono::seconds timeout = std::chrono::minutes(5))
      : actionId_(std::move(actionId)), timeout_(timeout) {}

  bool authorize(const PeerProcess& subject, Refusal& refusal) override;

 private:
  std::string actionId_;
  std::chrono::seconds timeout_;
};

}  // namespace platform
