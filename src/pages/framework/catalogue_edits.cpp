#include "pages/framework/catalogue_edits.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "model/app_module_service.h"

namespace pages {
namespace {

// A set of URL strings in one flat table (open addressing): a node-based set
// of a million strings costs a million allocations, a sorted array a dozen
// cache misses per lookup. The strings are the caller's.
class UrlSet {
 public:
  explicit UrlSet(const std::vector<std::string_view>& urls) : urls_(urls) {
    const size_t capacity = std::bit_ceil(std::max<size_t>(16, urls.size() * 2));
    mask_ = capacity - 1;
    slots_.assign(capacity, Slot{0, kEmpty});
    for (size_t i = 0; i < urls.size(); ++i) {
      const size_t h = std::hash<std::string_view>{}(urls[i]);
      size_t at = h & mask_;
      while (slots_[at].index != kEmpty) at = (at + 1) & mask_;
      slots_[at] = Slot{h, i};
    }
  }

  bool contains(std::string_view url) const {
    const size_t h = std::hash<std::string_view>{}(url);
    for (size_t at = h & mask_; slots_[at].index != kEmpty; at = (at + 1) & mask_)
      if (slots_[at].hash == h && urls_[slots_[at].index] == url) return true;
    return false;
  }

 private:
  static constexpr size_t kEmpty = static_cast<size_t>(-1);
  struct Slot {
    size_t hash;
    size_t index;
  };
  const std::vector<std::string_view>& urls_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace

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

void applyStateToSameFiles(int64_t moduleIndex, int64_t categoryIndex, const std::vector<std::string_view>& urls,
                           int64_t state) {
  auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= modules.size() || urls.empty()) return;
  const auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  if (!categories) return;
  const UrlSet wanted(urls);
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

void recomputeCategoryStates(int64_t moduleIndex) {
  auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= modules.size()) return;
  auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  if (!categories) return;
  for (auto& category : *categories)
    if (category.state != model::kUnchecked) category.state = model::AppModuleService::calculateParentState(category.files);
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
