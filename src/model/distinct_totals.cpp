#include "model/distinct_totals.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <string_view>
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

// True the first time a file's URL is seen, and always for a node that
// names no file (a Privacy kind with its empty URL, a placeholder): it stands
// for itself. One flat table of views of the nodes'
// own URL strings (the catalogue does not change during a count). A
// node-based set of copied strings costs two allocations per record, which
// for a million records is most of a second.
class UrlSet {
 public:
  explicit UrlSet(size_t most) : slots_(std::bit_ceil(std::max<size_t>(16, most * 2))), mask_(slots_.size() - 1) {}
  bool insert(const FolderInfo& node) {
    if (!node.url.isFileURL()) return true;
    const std::string& url = node.url.absoluteString();
    const size_t hash = std::hash<std::string_view>{}(url);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.url == nullptr) {
        slot = {hash, &url};
        return true;
      }
      if (slot.hash == hash && *slot.url == url) return false;
    }
  }

 private:
  struct Slot {
    size_t hash = 0;
    const std::string* url = nullptr;
  };
  std::vector<Slot> slots_;
  size_t mask_;
};

size_t recordCount(const std::vector<Category>& categories) {
  size_t count = 0;
  for (const Category& category : categories) count += category.files.size();
  return count;
}

}  // namespace

int64_t distinctModuleSize(int64_t moduleIndex) {
  const auto* categories = categoriesOf(moduleIndex);
  if (!categories) return 0;
  int64_t total = 0;
  UrlSet seen(recordCount(*categories));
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
  size_t most = 0;  // the records that can count: a bound for the table
  for (const Category& category : *categories) {
    if (category.state == kUnchecked) continue;
    for (const auto& node : category.files) most += node->checked == kPartlyChecked ? node->children.size() : 1;
  }
  UrlSet seen(most);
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
