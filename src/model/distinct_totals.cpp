#include "model/distinct_totals.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "model/app_module_service.h"

namespace model {
namespace {

const std::vector<Category>* categoriesOf(int64_t moduleIndex) {
  const auto& modules = AppModuleService::appModules();
  if (moduleIndex < 0 || static_cast<uint64_t>(moduleIndex) >= modules.size()) return nullptr;
  const auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  return categories ? &*categories : nullptr;
}

// True the first time a URL is seen.
class UrlSet {
 public:
  bool insert(const FolderInfo& node) { return seen_.insert(node.url.absoluteString()).second; }

 private:
  std::unordered_set<std::string> seen_;
};

}  // namespace

int64_t distinctModuleSize(int64_t moduleIndex) {
  const auto* categories = categoriesOf(moduleIndex);
  if (!categories) return 0;
  int64_t total = 0;
  UrlSet seen;
  for (const Category& category : *categories) {
    total += category.size;
    for (const auto& node : category.files) {
      if (!seen.insert(*node)) total -= node->size;
    }
  }
  return total;
}

SizeAndNumber distinctCheckedSizeAndNumber(int64_t moduleIndex) {
  SizeAndNumber total;
  const auto* categories = categoriesOf(moduleIndex);
  if (!categories) return total;
  UrlSet seen;
  auto count = [&](const FolderInfo& node) {
    if (!seen.insert(node)) return;
    total.number += 1;
    total.size += node.size;
  };
  for (const Category& category : *categories) {
    if (category.state == kUnchecked) continue;
    for (const auto& node : category.files) {
      if (node->checked == kChecked) {
        count(*node);
      } else if (node->checked == kPartlyChecked) {
        for (const auto& child : node->children) {
          if (child->checked == kChecked) count(*child);
        }
      }
    }
  }
  return total;
}

}  // namespace model
