#include "cleaning/module_clean_service.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cleaning/category_size.h"
#include "cleaning/folder_info_helper_tool.h"
#include "model/app_module_service.h"
#include "model/folder_info_removal.h"
#include "platform/core/dispatch.h"
#include "platform/core/memory_return.h"
#include "platform/fs/fs.h"

namespace cleaning {
namespace {

using model::FolderInfoPtr;
namespace dispatch = platform::dispatch;

// What the pass needs of one entry, read on the main queue: pages change
// `checked` there while the pass runs.
struct EntrySnapshot {
  FolderInfoPtr node;
  int64_t checked = model::kUnchecked;
  platform::Url url;
  int64_t size = 0;
  std::vector<EntrySnapshot> children;
};

struct CategorySnapshot {
  int64_t state = model::kUnchecked;
  std::string type;
  std::vector<EntrySnapshot> files;
};

EntrySnapshot snapshotOf(const FolderInfoPtr& node, bool withChildren) {
  EntrySnapshot entry{node, node->checked, node->url, node->size, {}};
  if (!withChildren) return entry;
  entry.children.reserve(node->children.size());
  for (const auto& child : node->children) entry.children.push_back(snapshotOf(child, false));
  return entry;
}

std::vector<CategorySnapshot> takeSnapshot(int64_t moduleIndex) {
  std::vector<CategorySnapshot> snapshot;
  const std::vector<model::Category>* categories = model::AppModuleService::categories(moduleIndex);
  if (!categories) return snapshot;
  for (const auto& category : *categories) {
    CategorySnapshot copy{category.state, category.type, {}};
    if (category.state != model::kUnchecked)
      for (const auto& file : category.files) copy.files.push_back(snapshotOf(file, true));
    snapshot.push_back(std::move(copy));
  }
  return snapshot;
}

// Placeholders ("~/.nonepath", group rows) name no file and are never removed.
bool hasRealPath(const platform::Url& url) {
  if (!url.isFileURL()) return false;
  const std::string path = url.path();
  return !path.empty() && path.front() == '/';
}

// The URL strings one category hands to the helper. The clean manager lets
// each string through once per clean, so a file that several categories list
// goes in one request only.
using HelperBatch = std::vector<std::string>;

// The fraction of the whole clean done once `done` of a category's `count`
// steps are over: category ci of n owns 1/n. The last step of the last
// category is exactly 1, whatever the rounding on the way.
float fractionDone(size_t ci, size_t done, size_t count, size_t n) {
  if (ci + 1 == n && done == count) return 1.0f;
  return (static_cast<float>(ci) + static_cast<float>(done) / static_cast<float>(count)) / static_cast<float>(n);
}

class CleanPass {
 public:
  CleanPass(int64_t moduleIndex, std::shared_ptr<CleanProtocol> service, std::vector<CategorySnapshot> categories)
      : service_(std::move(service)),
        categories_(std::move(categories)),
        manager_(std::make_shared<CleanManager>(moduleIndex, static_cast<int64_t>(categories_.size()), service_)) {}

  void run() {
    const size_t n = categories_.size();
    if (n == 0) {
      // Nothing to count: the manager completes on the spot.
      postPercent(1.0f);
      manager_->countCategory();
      return;
    }
    for (size_t ci = 0; ci < n; ++ci) runCategory(static_cast<int64_t>(ci), categories_[ci], n);
  }

 private:
  void runCategory(int64_t ci, const CategorySnapshot& category, size_t n) {
    HelperBatch batch;
    const size_t m = category.files.size();
    if (category.state == model::kUnchecked || m == 0) {
      // Nothing to do here, but the category's share still counts.
      postPercent(fractionDone(static_cast<size_t>(ci), 1, 1, n));
    } else {
      for (size_t fi = 0; fi < m; ++fi) {
        const EntrySnapshot& entry = category.files[fi];
        if (entry.checked == model::kChecked) {
          if (category.type == "Localization")
            cleanLocalization(ci, entry, batch);
          else
            removeEntry(ci, entry, nullptr, batch);
        } else if (entry.checked == model::kPartlyChecked) {
          cleanChildren(ci, entry, batch);
        }
        postPercent(fractionDone(static_cast<size_t>(ci), fi + 1, m, n));
      }
    }
    if (batch.empty()) return manager_->countCategory();
    FolderInfoHelperTool::helpterToolDeleteFiles(batch, manager_);
  }

  // The application entry stays on disk; only its checked children go.
  void cleanLocalization(int64_t ci, const EntrySnapshot& entry, HelperBatch& batch) {
    std::vector<FolderInfoPtr> handled = cleanChildren(ci, entry, batch);
    manager_->recordLocalizationParent(ci, entry.node, std::move(handled));
  }

  std::vector<FolderInfoPtr> cleanChildren(int64_t ci, const EntrySnapshot& parent, HelperBatch& batch) {
    std::vector<FolderInfoPtr> handled;
    for (const auto& child : parent.children) {
      if (child.checked != model::kChecked) continue;
      if (removeEntry(ci, child, parent.node, batch)) handled.push_back(child.node);
    }
    return handled;
  }

  // False for an entry that names no file and was left alone.
  bool removeEntry(int64_t ci, const EntrySnapshot& entry, const FolderInfoPtr& parent, HelperBatch& batch) {
    if (!hasRealPath(entry.url)) return false;
    const std::string path = entry.url.path();
    if (model::FolderInfoRemoval::deleteFile(entry.url)) {
      manager_->recordRemoved(ci, entry.node, parent, entry.size, true);
      post([path, size = entry.size](CleanProtocol& page) { page.progress(path, size); });
      return true;
    }
    if (platform::fs::fileExists(path)) {
      // Recorded before the request goes out, so its first report finds it.
      const std::string url = entry.url.absoluteString();
      if (manager_->recordHelperBound(ci, url, entry.node, parent, entry.size)) batch.push_back(url);
      return true;
    }
    manager_->recordRemoved(ci, entry.node, parent, entry.size, false);
    post([path](CleanProtocol& page) { page.progress(path, 0); });
    return true;
  }

  void postPercent(float done) const {
    post([done](CleanProtocol& page) { page.showPercent(done); });
  }

  void post(std::function<void(CleanProtocol&)> call) const {
    if (!service_) return;
    dispatch::mainQueue()->async([service = service_, call = std::move(call)] { call(*service); });
  }

  std::shared_ptr<CleanProtocol> service_;
  std::vector<CategorySnapshot> categories_;
  std::shared_ptr<CleanManager> manager_;
};

void renumber(std::vector<FolderInfoPtr>& nodes) {
  for (size_t k = 0; k < nodes.size(); ++k) nodes[k]->findex = static_cast<int64_t>(k);
}

int64_t sizeOf(const std::vector<FolderInfoPtr>& nodes) {
  int64_t total = 0;
  for (const auto& node : nodes) total += node->size;
  return total;
}

// How many entries left.
size_t eraseIn(std::vector<FolderInfoPtr>& nodes, const std::unordered_set<FolderInfoPtr>& gone) {
  return std::erase_if(nodes, [&](const FolderInfoPtr& node) { return gone.count(node) != 0; });
}

// Children first: a parent's size is its remaining children's. Answers the
// parents that lost a child.
std::unordered_set<FolderInfoPtr> cleanChildrenFile(const CleanManager::Removals& removals) {
  std::unordered_map<FolderInfoPtr, std::unordered_set<FolderInfoPtr>> byParent;
  for (const auto& [parent, child] : removals.children) byParent[parent].insert(child);
  std::unordered_set<FolderInfoPtr> changed;
  for (auto& [parent, gone] : byParent) {
    if (eraseIn(parent->children, gone) == 0) continue;
    renumber(parent->children);
    parent->size = sizeOf(parent->children);
    changed.insert(parent);
  }
  return changed;
}

// Only a category whose entries changed is numbered and sized again, by the
// rule its scan sized it with: the others keep the figures their scan gave
// (a Duplicate group's one copy, a location's own size).
void cleanFile(int64_t moduleIndex, const CleanManager::Removals& removals,
               const std::unordered_set<FolderInfoPtr>& changedParents) {
  std::unordered_set<FolderInfoPtr> gone(removals.files.begin(), removals.files.end());
  for (const auto& [parent, handled] : removals.localizationParents) {
    const bool anyLeft = std::any_of(handled.begin(), handled.end(), [&](const FolderInfoPtr& child) {
      return std::find(parent->children.begin(), parent->children.end(), child) != parent->children.end();
    });
    if (!anyLeft) gone.insert(parent);
  }
  std::vector<model::Category>* categories = model::AppModuleService::categories(moduleIndex);
  if (!categories) return;
  // A file listed in two categories (LargeAndOld File's size and age ones)
  // leaves both once it is gone, also the one whose box was off. Only what
  // was removed: a Localization application stays on disk.
  std::unordered_set<std::string_view> goneUrls;
  for (const auto& node : removals.files) goneUrls.insert(node->url.absoluteString());
  for (const auto& category : *categories)
    for (const auto& node : category.files)
      if (goneUrls.count(node->url.absoluteString()) != 0) gone.insert(node);
  for (auto& category : *categories) {
    const bool childrenLeft = std::any_of(category.files.begin(), category.files.end(),
                                          [&](const FolderInfoPtr& node) { return changedParents.count(node) != 0; });
    if (eraseIn(category.files, gone) == 0 && !childrenLeft) continue;
    renumber(category.files);
    category.size = categorySize(moduleIndex, category.files);
  }
}

}  // namespace

void ModuleCleanService::cleanModule(int64_t moduleIndex, std::shared_ptr<CleanProtocol> cleanService) {
  auto start = [moduleIndex, cleanService = std::move(cleanService)] {
    auto pass = std::make_shared<CleanPass>(moduleIndex, cleanService, takeSnapshot(moduleIndex));
    dispatch::globalQueue()->async([pass] { pass->run(); });
  };
  if (dispatch::isMainThread()) return start();
  dispatch::mainQueue()->async(std::move(start));
}

void ModuleCleanService::updateModuleCategoryAndDetail(const std::shared_ptr<CleanManager>& cleanManager) {
  {
    const CleanManager::Removals removals = cleanManager->takeRemovals();
    const auto changedParents = cleanChildrenFile(removals);
    cleanFile(cleanManager->moduleIndex(), removals, changedParents);
  }
  // The removed entries are gone unless a page still shows them.
  platform::returnFreedMemory();
}

}  // namespace cleaning
