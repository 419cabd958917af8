#include "privacy/privacy_activity.h"

#include <atomic>

namespace privacy {
namespace {

std::atomic<bool> gHeld{false};

}  // namespace

std::unique_ptr<PrivacyActivity> PrivacyActivity::tryBegin() {
  bool expected = false;
  if (!gHeld.compare_exchange_strong(expected, true)) return nullptr;
  return std::unique_ptr<PrivacyActivity>(new PrivacyActivity());
}

PrivacyActivity::~PrivacyActivity() { gHeld.store(false); }

}  // namespace privacy
