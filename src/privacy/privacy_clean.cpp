// The Privacy clean and its three trace cleaners, each holding the Privacy
// module's turn so that no scan runs meanwhile. The removed entries are gone
// at the end unless a page still shows them: their memory is handed back.
#include "platform/core/memory_return.h"
#include "privacy/privacy_activity.h"
#include "privacy/privacy_service.h"
#include "privacy/trace_cleaning.h"

namespace privacy {
namespace {

PrivacyService::CleanResult handBackMemory(PrivacyService::CleanResult result) {
  platform::returnFreedMemory();
  return result;
}

}  // namespace

std::optional<PrivacyService::CleanResult> PrivacyService::cleanChrome(size_t ci) {
  auto turn = PrivacyActivity::tryBegin();
  if (!turn) return std::nullopt;
  return handBackMemory(cleaning::cleanCategory(ci, cleaning::cleanChromeTraces));
}

std::optional<PrivacyService::CleanResult> PrivacyService::cleanFirefox(size_t ci) {
  auto turn = PrivacyActivity::tryBegin();
  if (!turn) return std::nullopt;
  return handBackMemory(cleaning::cleanCategory(ci, cleaning::cleanFirefoxTraces));
}

std::optional<PrivacyService::CleanResult> PrivacyService::cleanSafari(size_t ci) {
  auto turn = PrivacyActivity::tryBegin();
  if (!turn) return std::nullopt;
  return handBackMemory(cleaning::cleanCategory(ci, cleaning::cleanSafariTraces));
}

std::optional<PrivacyService::CleanResult> PrivacyService::clean() {
  auto turn = PrivacyActivity::tryBegin();
  if (!turn) return std::nullopt;
  CleanResult total;
  total += cleaning::cleanCategory(chromeCategory, cleaning::cleanChromeTraces);
  total += cleaning::cleanCategory(firefoxCategory, cleaning::cleanFirefoxTraces);
  total += cleaning::cleanCategory(safariCategory, cleaning::cleanSafariTraces);
  return handBackMemory(total);
}

}  // namespace privacy
