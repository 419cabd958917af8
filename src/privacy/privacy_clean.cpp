// The Privacy clean and its three trace cleaners, each holding the Privacy
// module's turn so that no scan runs meanwhile.
#include "privacy/privacy_activity.h"
#include "privacy/privacy_service.h"
#include "privacy/trace_cleaning.h"

namespace privacy {

std::optional<PrivacyService::CleanResult> PrivacyService::cleanChrome(size_t ci) {
  auto turn = PrivacyActivity::tryBegin();
  if (!turn) return std::nullopt;
  return cleaning::cleanCategory(ci, cleaning::cleanChromeTraces);
}

std::optional<PrivacyService::CleanResult> PrivacyService::cleanFirefox(size_t ci) {
  auto turn = PrivacyActivity::tryBegin();
  if (!turn) return std::nullopt;
  return cleaning::cleanCategory(ci, cleaning::cleanFirefoxTraces);
}

std::optional<PrivacyService::CleanResult> PrivacyService::cleanSafari(size_t ci) {
  auto turn = PrivacyActivity::tryBegin();
  if (!turn) return std::nullopt;
  return cleaning::cleanCategory(ci, cleaning::cleanSafariTraces);
}

std::optional<PrivacyService::CleanResult> PrivacyService::clean() {
  auto turn = PrivacyActivity::tryBegin();
  if (!turn) return std::nullopt;
  CleanResult total;
  total += cleaning::cleanCategory(chromeCategory, cleaning::cleanChromeTraces);
  total += cleaning::cleanCategory(firefoxCategory, cleaning::cleanFirefoxTraces);
  total += cleaning::cleanCategory(safariCategory, cleaning::cleanSafariTraces);
  return total;
}

}  // namespace privacy
