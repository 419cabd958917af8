#pragma once
// The authority of the helper's test build, where no polkit can be asked. It
// is steered by files in one folder (the one that holds the test's socket):
// while "authority-hold" exists a request waits there, after creating
// "authority-waiting" so a test can see that it arrived; "authority-deny"
// refuses it. "authority-hold-<uid>" and "authority-deny-<uid>" do the same
// for the requests of that user alone. Each check appends its subject's uid
// to "authority-asked" as it starts. It lives with the tests: the product cannot link it.
#include <string>

#include "platform/privilege/authority.h"

namespace helper {

class TestBuildAuthority final : public platform::Authority {
 public:
  explicit TestBuildAuthority(std::string folder) : folder_(std::move(folder)) {}
  bool authorize(const platform::PeerProcess& subject, platform::Refusal& refusal) override;

 private:
  std::string folder_;
};

}  // namespace helper
