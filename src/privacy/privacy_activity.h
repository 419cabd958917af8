#pragma once
// PrivacyActivity is the turn that a Privacy scan or a Privacy clean holds
// while it runs: both use the browsers' stores and the Privacy module's tree,
// so one of them is refused while the other holds the turn. The scan or clean
// takes it with tryBegin() and gives it back when the object is destroyed; a
// scan keeps it until its results are published on the main queue. Any
// thread.
#include <memory>

namespace privacy {

class PrivacyActivity {
 public:
  // The turn, or null while another scan or clean holds it.
  [[nodiscard]] static std::unique_ptr<PrivacyActivity> tryBegin();

  ~PrivacyActivity();
  PrivacyActivity(const PrivacyActivity&) = delete;
  PrivacyActivity& operator=(const PrivacyActivity&) = delete;

 private:
  PrivacyActivity() = default;
};

}  // namespace privacy
