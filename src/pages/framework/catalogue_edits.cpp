#include "pages/framework/catalogue_edits.h"

#include <unordered_set>

#include "model/app_module_service.h"

namespace pages {

CheckAddress categoryBoxAddress(int64_t categoryIndex) { return {categoryIndex, -1, -1}; }

std::optional<CheckAddress> outlineBoxAddress(int level, bool expandable, int64_t findex, int64_t parentFindex,
                                              int64_t categoryIndex) {
  if (level == 0) {
    if (expandable) return CheckAddress{categoryIndex, findex, -1};
    return CheckAddress{categoryIndex, findex, std::nullopt};
  }
  if (level == 1) return CheckAddress{categoryIndex, parentFindex, findex};
  return std::nullopt;
}

void applyStateToSameFiles(int64_t moduleIndex, int64_t categoryIndex, const std::vector<std::string>& urls,
                           int64_t state) {
  auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= modules.size() || urls.empty()) return;
  const auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  if (!categories) return;
  const std::unordered_set<std::string> wanted(urls.begin(), urls.end());
  for (size_t c = 0; c < categories->size(); ++c) {
    if (static_cast<int64_t>(c) == categoryIndex) continue;
    std::vector<int64_t> hits;
    const auto& files = (*categories)[c].files;
    for (size_t f = 0; f < files.size(); ++f)
      if (wanted.contains(files[f]->url.absoluteString())) hits.push_back(static_cast<int64_t>(f));
    if (!hits.empty())
      model::AppModuleService::updateStates(state, moduleIndex, static_cast<int64_t>(c), hits, false);
  }
}

void pruneCategories(std::vector<model::Category>& categories, int64_t bound) {
  std::erase_if(categories, [bound](const model::Category& category) {
    return static_cast<int64_t>(category.files.size()) <= bound;
  });
  for (size_t i = 0; i < categories.size(); ++i) categories[i].finder = static_cast<int64_t>(i);
}

void updateDeleteAfterCategory(int64_t moduleIndex, int64_t bound) {
  auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= modules.size()) return;
  auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  if (categories) pruneCategories(*categories, bound);
}

}  // namespace pages
