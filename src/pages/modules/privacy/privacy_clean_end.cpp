#include "pages/modules/privacy/privacy_clean_end.h"

#include <string>

#include "model/language_bundle.h"

namespace pages {
namespace {

std::string L(const char* english) { return model::LanguageBundle::localized(english); }

std::string countLine(int64_t count) {
  std::string text = L("%1 items could not be removed.");
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return text;
}

}  // namespace

int64_t checkedTraces(const std::vector<model::Category>& categories) {
  int64_t count = 0;
  for (const auto& category : categories) {
    for (const auto& kind : category.files) {
      if (kind->checked == model::kChecked) count += static_cast<int64_t>(kind->children.size());
      if (kind->checked != model::kPartlyChecked) continue;
      for (const auto& entry : kind->children) count += entry->checked == model::kChecked ? 1 : 0;
    }
  }
  return count;
}

CleanEnd privacyCleanEnd(const std::optional<privacy::PrivacyService::CleanResult>& result, int64_t checked) {
  if (!result) return {L("Clean Failed"), L("The clean did not finish.") + "\n" + countLine(checked), false, 0, 0};
  if (result->failed > 0)
    return {L("Clean Failed"), countLine(result->failed), result->count > 0, result->count, result->bytes};
  return {{}, {}, true, result->count, result->bytes};
}

bool privacyCleanLeftNothing(const std::optional<privacy::PrivacyService::CleanResult>& result) {
  return result && result->failed == 0;
}

}  // namespace pages
